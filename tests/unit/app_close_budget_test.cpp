// The close's budget at the end of the Windows session: what each step may wait, and the whole
// close, worst case included, within what Windows allows.
#include "app/close_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/close_sequence.h"
#include "logbook/rig_control.h"
#include "fake_desktop.h"
#include "fake_events.h"
#include "fake_form.h"

namespace spotwright {
namespace {

using Ms = CloseBudget::Ms;
using testing::FakeDesktop;
using testing::FakeEvent;
using testing::FakeForm;

TEST(CloseBudgetTest, AnOrdinaryCloseKeepsEveryUsualWait) {
  std::int64_t now = 0;
  CloseBudget budget([&] { return now; });
  now = 100000;
  EXPECT_FALSE(budget.SessionEnding());
  EXPECT_EQ(budget.Left(), Ms::max());
  EXPECT_EQ(budget.StepWait(Ms(3000), Ms(2000)), Ms(3000));
  EXPECT_EQ(budget.SwitchBackWait(Ms(1000)), Ms(1000));
  EXPECT_EQ(budget.SwitchBackSend(Ms(4000)), Ms(4000));
}

TEST(CloseBudgetTest, AtTheSessionsEndEachWaitFitsInWhatIsLeft) {
  std::int64_t now = 1000;
  CloseBudget budget([&] { return now; });
  budget.StartSessionEnd();
  now = 1500;
  budget.StartSessionEnd();  // only the first counts
  struct Case {
    std::int64_t at;  // ms since the session's end began
    Ms left, step, switch_back_wait, switch_back_send;
  };
  const std::vector<Case> cases = {
      // StepWait(3000, 1500), SwitchBackWait(1000), SwitchBackSend(4000)
      {0, Ms(4000), Ms(1500), Ms(1000), Ms(1000)},
      {2000, Ms(2000), Ms(500), Ms(666), Ms(500)},
      {2300, Ms(1700), Ms(200), Ms(566), Ms(425)},
      {2900, Ms(1100), Ms(0), Ms(366), Ms(275)},
      {3900, Ms(100), Ms(0), Ms(33), CloseBudget::kShortestSend},
      {9000, Ms(0), Ms(0), Ms(0), CloseBudget::kShortestSend},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    now = 1000 + c.at;
    EXPECT_EQ(budget.Left(), c.left);
    EXPECT_EQ(budget.StepWait(Ms(3000), Ms(1500)), c.step);
    EXPECT_EQ(budget.SwitchBackWait(Ms(1000)), c.switch_back_wait);
    EXPECT_EQ(budget.SwitchBackSend(Ms(4000)), c.switch_back_send);
  }
}

// The worst case: the library takes all it may, DX Summit never answers, and the logbook is
// hung, so that every message of the switch-back through its setup dialog waits its whole
// allowance. The switch-back still takes every step, and the close ends within the budget.
TEST(CloseBudgetTest, TheWholeCloseWithAHungLogbookEndsWithinTheBudget) {
  std::int64_t now = 0;
  CloseBudget budget([&] { return now; });
  budget.StartSessionEnd();
  now += budget.StepWait(Ms(3000), Ms(1500)).count();  // the library
  now += budget.StepWait(Ms(2000), Ms(500)).count();   // the answers

  FakeDesktop desktop;
  const WindowHandle logbook = desktop.AddTopLevel(u"TfmEditNewQso");
  const WindowHandle dialog = desktop.AddTopLevel(u"TfmGlobalSetup");
  const WindowHandle pages = desktop.AddChild(dialog, u"TRzPageControl");
  const WindowHandle sheet = desktop.AddChild(pages, u"TRzTabSheet");
  desktop.AddChild(sheet, u"TCheckBox", u"Omni-Rig");
  desktop.AddChild(sheet, u"TsToolBar");
  const WindowHandle rig = desktop.AddTopLevel(u"TfmOmniRig");
  desktop.Window(rig).visible = false;
  // Hung: the first message waits its full time-out (1 s at the session's end), every later one
  // the quarter of a second a program that let one time out gets.
  bool first = true;
  desktop.on_send = [&](const FakeEvent&) {
    const Ms usual(first ? 1000 : 250);
    first = false;
    now += budget.SwitchBackSend(usual).count();
  };
  FakeForm form(&desktop);
  form.SetChecked(CheckBox::Omnirig, true);
  form.during_wait = [&](std::uint32_t ms) { now += budget.SwitchBackWait(Ms(ms)).count(); };
  ProgramState state;
  state.ShowOmniRigInLogbook = true;

  SwitchLogbookBack(desktop, {true, [&form](std::uint32_t ms) { form.WaitWithMessages(ms); }},
                    state);

  EXPECT_LE(now, CloseBudget::kSessionEnd.count());
  int sends = 0;
  for (const FakeEvent& event : desktop.events) sends += event.kind == FakeEvent::Kind::Send;
  EXPECT_GE(sends, 3);  // the clicks in the dialog and the rig window's close
  EXPECT_EQ(desktop.events.back().window, rig);
  EXPECT_EQ(form.waits, (std::vector<std::uint32_t>{500, 500, 1000}));
  static_cast<void>(logbook);
}

TEST(CloseBudgetTest, ASleepOfTheSwitchBackIsCutShortWhenTheSessionEnds) {
  CloseBudget budget;
  const auto started = std::chrono::steady_clock::now();
  std::thread sleeper([&] { budget.SleepInSwitchBack(Ms(20000)); });
  std::this_thread::sleep_for(Ms(50));
  budget.StartSessionEnd();
  sleeper.join();
  const auto slept = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - started);
  // A third of the budget once the session's end began, not the 20 s asked for.
  EXPECT_GE(slept, CloseBudget::kSessionEnd / 3);
  EXPECT_LT(slept, CloseBudget::kSessionEnd / 3 + Ms(1000));
}

}  // namespace
}  // namespace spotwright
