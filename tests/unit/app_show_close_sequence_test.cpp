// The order of the start-up and close steps, waits included, as the desktop sees it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/close_outcomes.h"
#include "app/close_sequence.h"
#include "app/show_sequence.h"
#include "fake_desktop.h"
#include "fake_events.h"
#include "fake_form.h"
#include "memory_journal_file.h"
#include "pskreporter.h"
#include "spots/spot_ledger.h"
#include "spots_fakes.h"

namespace spotwright {
namespace {

using testing::FakeDesktop;
using testing::FakeEvent;
using testing::FakeForm;
using testing::Post;
using testing::Send;
using testing::SendWithin;
using testing::Wait;
using Kind = FakeEvent::Kind;

constexpr std::uint32_t kStartId = testing::kLogbookStartId;
constexpr std::uint32_t kCloseId = testing::kLogbookCloseId;
constexpr std::uint32_t kSetupId = testing::kLogbookSetupId;
constexpr std::u16string_view kSstvPath = u"C:\\Ham\\MMSSTV\\MMSSTV.EXE";
// How the fake desktop notes a program start: file, parameters and folder.
constexpr std::u16string_view kSstvStart = u"C:\\Ham\\MMSSTV\\MMSSTV.EXE||C:\\Ham\\MMSSTV";

FakeEvent TimerStart(Timer timer) {
  return {Kind::TimerStart, 0, 0, static_cast<std::uintptr_t>(timer), 0, {}};
}
FakeEvent ShellExecute(std::u16string_view file) {
  return {Kind::ShellExecute, 0, 0, 0, 0, std::u16string(file)};
}
FakeEvent Note(std::u16string text) { return {Kind::Note, 0, 0, 0, 0, std::move(text)}; }

// The logbook: its rig-control menus (bar 1 -> 0 -> 7: 1 close, 2 start; bar 1 -> 6: setup),
// a panel and, after it, the tool bar whose third button is pressed at start-up.
struct Logbook {
  explicit Logbook(FakeDesktop& desktop) {
    window = desktop.AddTopLevel(u"TfmEditNewQso");
    desktop.Window(window).process_id = 77;
    const MenuHandle bar = desktop.AddMenu();
    desktop.Window(window).menu = bar;
    const MenuHandle options = desktop.AddMenu();
    const MenuHandle tools = desktop.AddMenu();
    const MenuHandle rig = desktop.AddMenu();
    desktop.AddMenuItem(bar, {0x0010});
    desktop.AddMenuItem(bar, {0, 0, options});
    desktop.AddMenuItem(options, {0, 0, tools});
    for (std::uint32_t id = 0x0101; id <= 0x0105; ++id) desktop.AddMenuItem(options, {id});
    desktop.AddMenuItem(options, {kSetupId});
    for (std::uint32_t id = 0x0201; id <= 0x0207; ++id) desktop.AddMenuItem(tools, {id});
    desktop.AddMenuItem(tools, {0, 0, rig});
    desktop.AddMenuItem(rig, {0x0140});
    desktop.AddMenuItem(rig, {kCloseId});
    desktop.AddMenuItem(rig, {kStartId});
    desktop.AddChild(window, u"TPanel");
    tool_bar = desktop.AddChild(window, u"TToolBar");
    desktop.toolbar_rects[tool_bar] = {{2, {46, 2, 69, 24}}};
  }
  WindowHandle window = 0;
  WindowHandle tool_bar = 0;
};

// The logbook's setup dialog, opened in answer to its setup command.
struct SetupDialog {
  explicit SetupDialog(FakeDesktop& desktop) {
    dialog = desktop.AddTopLevel(u"TfmGlobalSetup");
    const WindowHandle pages = desktop.AddChild(dialog, u"TRzPageControl");
    const WindowHandle sheet = desktop.AddChild(pages, u"TRzTabSheet");
    omni_rig_box = desktop.AddChild(sheet, u"TCheckBox", u"Omni-Rig");
    desktop.AddChild(sheet, u"TsToolBar");
  }
  WindowHandle dialog = 0;
  WindowHandle omni_rig_box = 0;
};

// Notes the library's stop in the desktop's sequence.
class NotingLibrary : public PskReporterLibrary {
 public:
  explicit NotingLibrary(FakeDesktop& desktop) : desktop_(desktop) {}
  std::uint32_t Initialize(std::u16string_view, std::u16string_view) override { return 0; }
  std::uint32_t SeenCallsign(std::u16string_view, std::u16string_view, std::uint32_t) override {
    return 0;
  }
  void Tickle() override {}
  void Uninitialize() override { desktop_.RecordNote(u"reporter stopped"); }

 private:
  FakeDesktop& desktop_;
};

// Leaves out the tool-bar query's memory traffic (its own tests cover it) and keeps the steps.
std::vector<FakeEvent> Steps(const std::vector<FakeEvent>& events) {
  std::vector<FakeEvent> steps;
  for (const FakeEvent& event : events) {
    if (event.kind == Kind::OpenProcess || event.kind == Kind::Allocate ||
        event.kind == Kind::Read || event.kind == Kind::Free || event.kind == Kind::CloseProcess ||
        event.message == msg::kTbGetItemRect) {
      continue;
    }
    steps.push_back(event);
  }
  return steps;
}

class SequenceTest : public ::testing::Test {
 protected:
  SequenceTest() : form(&desktop), library(desktop), reporter(library) {}

  CloseParts Parts() {
    return {desktop, form, state, reporter, [this] { desktop.RecordNote(u"settings saved"); }};
  }
  // The window's Dispatch: a step's error is reported and the next step runs.
  RunCloseStep Dispatcher() {
    return [this](CloseStep, const std::function<void()>& body) {
      try {
        body();
      } catch (const std::exception& error) {
        errors.emplace_back(error.what());
      }
    };
  }

  FakeDesktop desktop;
  FakeForm form;
  ProgramState state;
  NotingLibrary library;
  PskReporter reporter;
  CloseSequence close;
  std::vector<std::string> errors;
};

TEST_F(SequenceTest, ShowSwitchesOnLaunchesThenPollsAndPressesInThatOrderWithItsWaits) {
  const Logbook logbook(desktop);
  form.SetChecked(CheckBox::Omnirig, true);
  form.SetEditText(Edit::MmsstvPath, kSstvPath);
  desktop.files.emplace_back(kSstvPath);
  // MMSSTV opens its window while Spotwright waits after launching it.
  form.during_wait = [&](std::uint32_t) {
    if (desktop.events.size() >= 2 &&
        desktop.events[desktop.events.size() - 2].kind == Kind::ShellExecute) {
      desktop.AddTopLevel(u"TMmsstv");
    }
  };

  RunShowSequence(desktop, form, state, close);

  const std::intptr_t button = MakePointParam(47, 3);
  EXPECT_EQ(Steps(desktop.events),
            (std::vector<FakeEvent>{
                Wait(1000),
                Post(logbook.window, msg::kCommand, kStartId),
                Wait(2000),
                ShellExecute(kSstvStart),
                Wait(1000),
                TimerStart(Timer::Poll),
                Send(logbook.tool_bar, msg::kLButtonDown, 1, button),
                SendWithin(logbook.tool_bar, msg::kLButtonUp, 0, button, 4000),
            }));
}

TEST_F(SequenceTest, ShowStopsAfterTheWaitInWhichACloseBegan) {
  struct Case {
    std::size_t closing_in_wait;  // 1-based
    std::size_t steps_kept;
  };
  for (const Case c : {Case{1, 1}, Case{2, 3}, Case{3, 5}}) {
    SCOPED_TRACE(c.closing_in_wait);
    FakeDesktop desktop_here;
    FakeForm form_here(&desktop_here);
    NotingLibrary library_here(desktop_here);
    PskReporter reporter_here(library_here);
    CloseSequence close_here;
    const Logbook logbook(desktop_here);
    desktop_here.AddTopLevel(u"TMmsstv");
    form_here.SetChecked(CheckBox::Omnirig, true);
    form_here.SetEditText(Edit::MmsstvPath, kSstvPath);
    desktop_here.files.emplace_back(kSstvPath);
    std::size_t waits = 0;
    form_here.during_wait = [&](std::uint32_t) {
      if (++waits == c.closing_in_wait) {
        close_here.Run({desktop_here, form_here, state, reporter_here, {}},
                       [](CloseStep, const std::function<void()>&) {});
      }
    };

    RunShowSequence(desktop_here, form_here, state, close_here);

    // Nothing after that wait: no launch (MMSSTV runs anyway here: the window is there, the
    // process is not), no poll timer, no press.
    const std::vector<FakeEvent> steps = Steps(desktop_here.events);
    EXPECT_EQ(steps.size(), c.steps_kept);
    EXPECT_EQ(steps.back().kind, Kind::Wait);
    EXPECT_FALSE(form_here.IsTimerEnabled(Timer::Poll));
  }
}

TEST_F(SequenceTest, CloseSavesThenStopsTheReporterThenSwitchesTheLogbookBack) {
  const Logbook logbook(desktop);
  const WindowHandle rig = desktop.AddTopLevel(u"TfmOmniRig");
  desktop.Window(rig).visible = false;
  form.SetChecked(CheckBox::Omnirig, true);

  EXPECT_TRUE(close.Run(Parts(), Dispatcher()));

  EXPECT_EQ(desktop.events, (std::vector<FakeEvent>{
                                Note(u"settings saved"),
                                Note(u"reporter stopped"),
                                Post(logbook.window, msg::kCommand, kCloseId),
                                Wait(1000),
                                Send(rig, msg::kClose, 0),
                            }));
}

TEST_F(SequenceTest, AFailingSaveStillStopsTheReporterAndNothingIsSavedWithoutARestore) {
  CloseParts parts = Parts();
  parts.save_settings = [] { throw std::runtime_error("Access is denied."); };
  EXPECT_TRUE(close.Run(parts, Dispatcher()));
  EXPECT_EQ(errors, std::vector<std::string>{"Access is denied."});
  EXPECT_EQ(desktop.events, std::vector<FakeEvent>{Note(u"reporter stopped")});

  FakeDesktop other;
  NotingLibrary other_library(other);
  PskReporter other_reporter(other_library);
  CloseSequence other_close;
  EXPECT_TRUE(other_close.Run({other, form, state, other_reporter, {}}, Dispatcher()));
  EXPECT_EQ(other.events, std::vector<FakeEvent>{Note(u"reporter stopped")});
}

TEST_F(SequenceTest, ASecondCloseDuringTheSwitchBackWaitsRunsNothingTwice) {
  const Logbook logbook(desktop);
  state.ShowOmniRigInLogbook = true;
  form.SetChecked(CheckBox::Omnirig, true);
  std::optional<SetupDialog> setup;
  int second_closes_run = 0;
  bool asking = false;
  // In every wait the dialog opens (once), and MMSSTV's disappearance asks for the close again
  // (not again from inside that second close, should it run).
  form.during_wait = [&](std::uint32_t) {
    if (!setup) setup.emplace(desktop);
    if (asking) return;
    asking = true;
    if (close.Run(Parts(), Dispatcher())) ++second_closes_run;
    asking = false;
  };

  EXPECT_TRUE(close.Run(Parts(), Dispatcher()));
  EXPECT_FALSE(close.Run(Parts(), Dispatcher()));  // and after it ended

  ASSERT_TRUE(setup);
  EXPECT_EQ(second_closes_run, 0);
  int box_presses = 0;
  int saves = 0;
  int stops = 0;
  for (const FakeEvent& event : desktop.events) {
    if (event.window == setup->omni_rig_box && event.message == msg::kLButtonDown) ++box_presses;
    if (event == Note(u"settings saved")) ++saves;
    if (event == Note(u"reporter stopped")) ++stops;
  }
  EXPECT_EQ(box_presses, 1);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(form.waits, (std::vector<std::uint32_t>{500, 500, 1000}));
}

// The session's end arriving while a close is under way, in each of its steps (in a step's
// wait, or on the box a failing step shows): the steps not begun run before it returns, the
// interrupted one is let finish, and none runs twice.
TEST_F(SequenceTest, ASessionEndDuringACloseRunsTheRemainingStepsOnceBeforeItReturns) {
  const std::vector<std::u16string> step_notes = {u"settings saved", u"reporter stopped",
                                                  u"answers awaited", u"outcomes written"};
  for (std::size_t interrupted = 0; interrupted < step_notes.size(); ++interrupted) {
    SCOPED_TRACE(interrupted);
    FakeDesktop here;
    FakeForm form_here(&here);
    CloseSequence close_here;
    const Logbook logbook(here);
    const WindowHandle rig = here.AddTopLevel(u"TfmOmniRig");
    here.Window(rig).visible = false;
    form_here.SetChecked(CheckBox::Omnirig, true);

    RunCloseStep dispatcher;
    std::function<void()> session_end;
    // A step's work notes itself; the interrupted one then meets the session's end, in its
    // wait, or (settings, outcomes) in the box its error raises.
    const auto step = [&](std::size_t index) {
      return [&, index] {
        here.RecordNote(step_notes[index]);
        if (index != interrupted) return;
        if (index == 0 || index == 3) throw std::runtime_error("box");
        session_end();
      };
    };
    class StepLibrary : public PskReporterLibrary {
     public:
      explicit StepLibrary(std::function<void()> stop) : stop_(std::move(stop)) {}
      std::uint32_t Initialize(std::u16string_view, std::u16string_view) override { return 0; }
      std::uint32_t SeenCallsign(std::u16string_view, std::u16string_view, std::uint32_t) override {
        return 0;
      }
      void Tickle() override {}
      void Uninitialize() override { stop_(); }

     private:
      std::function<void()> stop_;
    } library_here(step(1));
    PskReporter reporter_here(library_here);
    CloseParts parts{here, form_here, state, reporter_here, step(0), step(2), step(3)};
    dispatcher = [&](CloseStep, const std::function<void()>& work) {
      try {
        work();
      } catch (const std::exception&) {
        session_end();  // the box's own message loop takes WM_ENDSESSION
      }
    };
    session_end = [&] {
      EXPECT_TRUE(close_here.RunForSessionEnd(parts, dispatcher, [&](CloseStep finishing) {
        here.RecordNote(u"finishing " + step_notes[static_cast<std::size_t>(finishing)]);
      }));
      here.RecordNote(u"session end returned");
    };

    EXPECT_TRUE(close_here.Run(parts, dispatcher));

    std::vector<FakeEvent> expected;
    for (std::size_t index = 0; index <= interrupted; ++index)
      expected.push_back(Note(step_notes[index]));
    expected.push_back(Note(u"finishing " + step_notes[interrupted]));
    for (std::size_t index = interrupted + 1; index < step_notes.size(); ++index) {
      expected.push_back(Note(step_notes[index]));
    }
    expected.insert(expected.end(), {Post(logbook.window, msg::kCommand, kCloseId), Wait(1000),
                                     Send(rig, msg::kClose, 0), Note(u"session end returned")});
    EXPECT_EQ(here.events, expected);
    EXPECT_TRUE(close_here.ended());
    EXPECT_FALSE(close_here.RunForSessionEnd(parts, dispatcher, [](CloseStep) {}));
  }
}

TEST_F(SequenceTest, ASessionEndWithNoCloseRunsEveryStepInOrder) {
  const Logbook logbook(desktop);
  form.SetChecked(CheckBox::Omnirig, true);
  std::vector<CloseStep> finished;
  EXPECT_TRUE(close.RunForSessionEnd(Parts(), Dispatcher(),
                                     [&](CloseStep step) { finished.push_back(step); }));
  EXPECT_TRUE(finished.empty());
  EXPECT_EQ(desktop.events, (std::vector<FakeEvent>{
                                Note(u"settings saved"),
                                Note(u"reporter stopped"),
                                Post(logbook.window, msg::kCommand, kCloseId),
                                Wait(1000),
                            }));
  EXPECT_FALSE(close.Run(Parts(), Dispatcher()));
}

// The library's stop sends what it still holds: only then are the final outcomes known, and
// only then may they be written.
TEST(CloseOrderTest, TheOutcomesAreWrittenOnlyOnceTheLibraryHasStopped) {
  constexpr std::int64_t kNow = 1798386372;  // 2026-12-27T15:46:12Z
  class FlushingLibrary : public testing::RecordingLibrary {
   public:
    void Uninitialize() override {
      RecordingLibrary::Uninitialize();
      outcomes.push_back({1, PSK_OUTCOME_SENT, 0, kNow + 5});  // its last datagram left
    }
  };
  FakeDesktop desktop;
  FakeForm form(&desktop);
  ProgramState state;
  FlushingLibrary library;
  library.reads_outcomes = true;
  PskReporter reporter(library);
  testing::MemoryJournalFile file;
  SpotJournal journal(&file, u"C:\\Ham\\Spotwright-spots.csv");
  SpotLedger ledger(journal, [] { return kNow; });
  Spot spot;
  spot.callsign = u"F4XYZ";
  spot.frequency_kilohertz = u"14230.5";
  const std::uint64_t number = ledger.BeginSpot(spot);
  ledger.PskReportMade(number, reporter.SendSeenCallsign(u"F4XYZ", u"SSTV", u"14230500", 1), true);
  ledger.TakePskOutcome({1, PSK_OUTCOME_QUEUED, 0, kNow});  // waiting for the next datagram

  CloseParts parts{desktop, form, state, reporter, {}};
  parts.write_outcomes = [&] {
    EXPECT_FALSE(WriteOutcomesAtClose(reporter, ledger, journal, {}, kNow));
  };
  CloseSequence close;
  EXPECT_TRUE(close.Run(parts, [](CloseStep, const std::function<void()>& work) { work(); }));

  EXPECT_EQ(file.Lines(),
            (std::vector<std::string>{"utc,callsign,frequency_khz,destination,outcome",
                                      "2026-12-27T15:46:12Z,F4XYZ,14230.5,PSK Reporter,"
                                      "sent: in a datagram at 2026-12-27T15:46:17Z"}));
}

}  // namespace
}  // namespace spotwright
