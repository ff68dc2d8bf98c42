// The order of the start-up and close steps, waits included, as the desktop sees it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/close_sequence.h"
#include "app/show_sequence.h"
#include "core/text.h"
#include "fake_desktop.h"
#include "fake_events.h"
#include "fake_form.h"
#include "memory_journal_file.h"
#include "pskreporter.h"
#include "spots/dx_summit_retries.h"
#include "spots/spot_ledger.h"
#include "spots/spotting.h"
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
using Ms = std::chrono::milliseconds;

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

// The window's runner with every step run here, in turn: a step's error is noted (the window
// shows it in a box) and the next step runs.
class HereRunner : public CloseRunner {
 public:
  void RunStep(CloseStep step, const std::function<void()>& work, Ms) override {
    steps.push_back(step);
    if (!runs_work) return;
    try {
      work();
    } catch (const std::exception& error) {
      errors.emplace_back(error.what());
      if (on_error) on_error();  // the box's own message loop
    }
  }
  void FinishStep(CloseStep step, Ms) override {
    if (on_finish) on_finish(step);
  }

  bool runs_work = true;
  std::vector<CloseStep> steps;
  std::vector<std::string> errors;
  std::function<void()> on_error;
  std::function<void(CloseStep)> on_finish;
};

class SequenceTest : public ::testing::Test {
 protected:
  SequenceTest() : form(&desktop), library(desktop), reporter(library) {}

  CloseParts Parts() {
    CloseParts parts{budget, desktop, state, reporter, form.IsChecked(CheckBox::Omnirig)};
    parts.save_settings = [this] { desktop.RecordNote(u"settings saved"); };
    return parts;
  }

  FakeDesktop desktop;
  FakeForm form;
  ProgramState state;
  NotingLibrary library;
  PskReporter reporter;
  // The close's clock, in milliseconds; the switch-back's pauses move it on and are noted.
  std::int64_t now = 0;
  std::function<void()> during_pause;
  CloseBudget budget{[this] { return now; },
                     [this](Ms ms) {
                       now += ms.count();
                       desktop.RecordWait(static_cast<std::uint32_t>(ms.count()));
                       if (during_pause) during_pause();
                     }};
  CloseSequence close;
  HereRunner runner;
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
    HereRunner nothing_runs;
    nothing_runs.runs_work = false;
    form_here.during_wait = [&](std::uint32_t) {
      if (++waits == c.closing_in_wait) {
        close_here.Run({budget, desktop_here, state, reporter_here}, nothing_runs);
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

// The rig control goes back right after the library's stop: what Spotwright waits for itself
// (the DX Summit answers) and writes (the journal, with any box) comes after it.
TEST_F(SequenceTest, CloseSavesStopsTheReporterAndSwitchesBackBeforeItsOwnWaitsAndRows) {
  const Logbook logbook(desktop);
  const WindowHandle rig = desktop.AddTopLevel(u"TfmOmniRig");
  desktop.Window(rig).visible = false;
  form.SetChecked(CheckBox::Omnirig, true);
  CloseParts parts = Parts();
  parts.await_answers = [this](Ms) { desktop.RecordNote(u"answers awaited"); };
  parts.write_outcomes = [this] { desktop.RecordNote(u"outcomes written"); };

  EXPECT_TRUE(close.Run(parts, runner));

  EXPECT_EQ(desktop.events, (std::vector<FakeEvent>{
                                Note(u"settings saved"),
                                Note(u"reporter stopped"),
                                Post(logbook.window, msg::kCommand, kCloseId),
                                Wait(1000),
                                Send(rig, msg::kClose, 0),
                                Note(u"answers awaited"),
                                Note(u"outcomes written"),
                            }));
}

TEST_F(SequenceTest, AFailingSaveStillStopsTheReporterAndNothingIsSavedWithoutARestore) {
  CloseParts parts = Parts();
  parts.save_settings = [] { throw std::runtime_error("Access is denied."); };
  EXPECT_TRUE(close.Run(parts, runner));
  EXPECT_EQ(runner.errors, std::vector<std::string>{"Access is denied."});
  EXPECT_EQ(desktop.events, std::vector<FakeEvent>{Note(u"reporter stopped")});

  FakeDesktop other;
  NotingLibrary other_library(other);
  PskReporter other_reporter(other_library);
  CloseSequence other_close;
  EXPECT_TRUE(other_close.Run({budget, other, state, other_reporter}, runner));
  EXPECT_EQ(other.events, std::vector<FakeEvent>{Note(u"reporter stopped")});
}

TEST_F(SequenceTest, ASecondCloseDuringTheSwitchBackWaitsRunsNothingTwice) {
  const Logbook logbook(desktop);
  state.ShowOmniRigInLogbook = true;
  form.SetChecked(CheckBox::Omnirig, true);
  std::optional<SetupDialog> setup(std::in_place, desktop);
  int second_closes_run = 0;
  bool asking = false;
  // In every pause MMSSTV's disappearance asks for the close again (not again from inside that
  // second close, should it run).
  during_pause = [&] {
    if (asking) return;
    asking = true;
    if (close.Run(Parts(), runner)) ++second_closes_run;
    asking = false;
  };

  EXPECT_TRUE(close.Run(Parts(), runner));
  EXPECT_FALSE(close.Run(Parts(), runner));  // and after it ended

  EXPECT_EQ(second_closes_run, 0);
  int box_presses = 0;
  int saves = 0;
  int stops = 0;
  std::vector<std::uint32_t> pauses;
  for (const FakeEvent& event : desktop.events) {
    if (event.window == setup->omni_rig_box && event.message == msg::kLButtonDown) ++box_presses;
    if (event == Note(u"settings saved")) ++saves;
    if (event == Note(u"reporter stopped")) ++stops;
    if (event.kind == Kind::Wait) pauses.push_back(static_cast<std::uint32_t>(event.wparam));
  }
  EXPECT_EQ(box_presses, 1);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(pauses, (std::vector<std::uint32_t>{500, 500, 1000}));
}

// The session's end arriving while a close is under way, in each of the steps that run on the
// window's thread or wait there (in a step's wait, or on the box a failing step shows): the
// steps not begun run before it returns, the interrupted one is let finish, and none runs twice.
TEST_F(SequenceTest, ASessionEndDuringACloseRunsTheRemainingStepsOnceBeforeItReturns) {
  const std::map<CloseStep, std::u16string> notes = {
      {CloseStep::SaveSettings, u"settings saved"},
      {CloseStep::StopLibrary, u"reporter stopped"},
      {CloseStep::AwaitAnswers, u"answers awaited"},
      {CloseStep::WriteOutcomes, u"outcomes written"}};
  for (const auto& [interrupted, interrupted_note] : notes) {
    SCOPED_TRACE(ToUtf8(interrupted_note));
    FakeDesktop here;
    CloseSequence close_here;
    const Logbook logbook(here);
    const WindowHandle rig = here.AddTopLevel(u"TfmOmniRig");
    here.Window(rig).visible = false;
    std::int64_t clock = 0;
    CloseBudget budget_here([&] { return clock; },
                            [&](Ms ms) {
                              clock += ms.count();
                              here.RecordWait(static_cast<std::uint32_t>(ms.count()));
                            });

    std::function<void()> session_end;
    // A step's work notes itself; the interrupted one then meets the session's end, in its
    // wait, or (settings, outcomes) in the box its error raises.
    const auto step = [&](CloseStep which) {
      return [&, which] {
        here.RecordNote(notes.at(which));
        if (which != interrupted) return;
        if (which == CloseStep::SaveSettings || which == CloseStep::WriteOutcomes) {
          throw std::runtime_error("box");
        }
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
    } library_here(step(CloseStep::StopLibrary));
    PskReporter reporter_here(library_here);
    CloseParts parts{budget_here, here, state, reporter_here, true};
    parts.save_settings = step(CloseStep::SaveSettings);
    const auto awaited = step(CloseStep::AwaitAnswers);
    parts.await_answers = [awaited](Ms) { awaited(); };
    parts.write_outcomes = step(CloseStep::WriteOutcomes);
    HereRunner runner_here;
    runner_here.on_error = [&] { session_end(); };
    runner_here.on_finish = [&](CloseStep finishing) {
      here.RecordNote(u"finishing " + notes.at(finishing));
    };
    session_end = [&] {
      EXPECT_TRUE(close_here.RunForSessionEnd(parts, runner_here));
      here.RecordNote(u"session end returned");
    };

    EXPECT_TRUE(close_here.Run(parts, runner_here));

    const std::vector<FakeEvent> switch_back = {Post(logbook.window, msg::kCommand, kCloseId),
                                                Wait(1000), Send(rig, msg::kClose, 0)};
    std::vector<FakeEvent> expected;
    bool after = false;
    for (const CloseStep each : kCloseSteps) {
      if (each == CloseStep::SwitchBack) {
        expected.insert(expected.end(), switch_back.begin(), switch_back.end());
        continue;
      }
      expected.push_back(Note(notes.at(each)));
      if (each == interrupted) expected.push_back(Note(u"finishing " + notes.at(each)));
      after = after || each == interrupted;
    }
    expected.push_back(Note(u"session end returned"));
    EXPECT_TRUE(after);
    EXPECT_EQ(here.events, expected);
    EXPECT_TRUE(close_here.ended());
    EXPECT_FALSE(close_here.RunForSessionEnd(parts, runner_here));
  }
}

TEST_F(SequenceTest, ASessionEndWithNoCloseRunsEveryStepInOrder) {
  const Logbook logbook(desktop);
  form.SetChecked(CheckBox::Omnirig, true);
  std::vector<CloseStep> finished;
  runner.on_finish = [&](CloseStep step) { finished.push_back(step); };
  EXPECT_TRUE(close.RunForSessionEnd(Parts(), runner));
  EXPECT_TRUE(finished.empty());
  EXPECT_EQ(desktop.events, (std::vector<FakeEvent>{
                                Note(u"settings saved"),
                                Note(u"reporter stopped"),
                                Post(logbook.window, msg::kCommand, kCloseId),
                                Wait(1000),
                            }));
  EXPECT_FALSE(close.Run(Parts(), runner));
}

// A session end begun before the switch-back pauses: each pause fits in what the session has
// left, however long the steps before it took, not the second it would take at an ordinary
// close.
TEST_F(SequenceTest, TheSwitchBacksPausesAtASessionEndFitWhatIsLeft) {
  const Logbook logbook(desktop);
  form.SetChecked(CheckBox::Omnirig, true);
  class SlowLibrary : public PskReporterLibrary {
   public:
    explicit SlowLibrary(std::int64_t& now) : now_(now) {}
    std::uint32_t Initialize(std::u16string_view, std::u16string_view) override { return 0; }
    std::uint32_t SeenCallsign(std::u16string_view, std::u16string_view, std::uint32_t) override {
      return 0;
    }
    void Tickle() override {}
    void Uninitialize() override { now_ += 3100; }  // an unreachable collector

   private:
    std::int64_t& now_;
  } slow_library(now);
  PskReporter slow_reporter(slow_library);
  CloseParts parts{budget, desktop, state, slow_reporter, true};

  EXPECT_TRUE(close.RunForSessionEnd(parts, runner));

  EXPECT_EQ(desktop.events, (std::vector<FakeEvent>{
                                Post(logbook.window, msg::kCommand, kCloseId),
                                Wait(300),  // a third of the 900 ms left
                            }));
  EXPECT_LE(now, CloseBudget::kSessionEnd.count());
}

// With cbOmnirig ticked but no logbook running there is nothing to switch back: no message and
// no pause.
TEST_F(SequenceTest, TheSwitchBackWithNoLogbookRunningAddsNoWait) {
  form.SetChecked(CheckBox::Omnirig, true);
  const WindowHandle rig = desktop.AddTopLevel(u"TfmOmniRig");
  desktop.Window(rig).visible = false;
  EXPECT_TRUE(close.Run(Parts(), runner));
  EXPECT_EQ(desktop.events,
            (std::vector<FakeEvent>{Note(u"settings saved"), Note(u"reporter stopped")}));
  EXPECT_EQ(now, 0);
}

// The library's stop may wait seconds for an unreachable collector while holding the library's
// own lock. A spot whose timer fires meanwhile, and the outcome watch's reads, must not wait on
// it: they are answered at once, and the spot's outcome tells why it was not sent.
TEST_F(SequenceTest, ALibraryStopUnderWayBlocksNoSpotOrOutcomeCall) {
  class LockingLibrary : public PskReporterLibrary {
   public:
    std::uint32_t Initialize(std::u16string_view, std::u16string_view) override { return 0; }
    std::uint32_t SeenCallsign(std::u16string_view, std::u16string_view, std::uint32_t) override {
      return Locked("SeenCallsign") ? 0 : 10;
    }
    void Tickle() override { Locked("Tickle"); }
    void Uninitialize() override {
      const std::lock_guard lock(mutex_);
      stopping.set_value();
      let_stop_end.get_future().wait();
    }
    bool CanReadOutcomes() const override { return true; }
    std::optional<ReportOutcome> ReadOutcome() override {
      Locked("ReadOutcome");
      return std::nullopt;
    }

    std::promise<void> stopping;
    std::promise<void> let_stop_end;
    std::vector<std::string> blocked;

   private:
    // The library's lock, taken as the real library takes it; a call that cannot have it within
    // a second was blocked by the stop.
    bool Locked(const char* call) {
      std::unique_lock lock(mutex_, std::defer_lock);
      if (lock.try_lock_for(std::chrono::seconds(1))) return true;
      blocked.emplace_back(call);
      return false;
    }
    std::timed_mutex mutex_;
  } locking_library;
  PskReporter locking_reporter(locking_library);
  testing::RecordingDxSummit dx_summit;
  testing::MemoryJournalFile journal_file;
  SpotJournal journal(&journal_file, u"C:\\Ham\\Spotwright-spots.csv");
  SpotLedger ledger(journal, [] { return std::int64_t{1798386372}; });
  SpotChecks checks(SpottingSettings{}, [] { return std::int64_t{1798386372}; });
  RetryingDxSummit retrying(dx_summit, [] { return std::int64_t{1798386372}; });
  const ServerHosts hosts;
  testing::MemoryOutbox outbox;
  testing::RecordingDxCluster cluster;
  Spotting spotting({form, state, locking_reporter, retrying, hosts, cluster, checks, ledger,
                     outbox.outbox, journal});
  form.SetEditText(Edit::MyCall, u"DL1ABC");
  form.SetEditText(Edit::MyGrid, u"JO31");
  form.SetEditText(Edit::Callsign, u"F4XYZ");
  form.SetEditText(Edit::Freq, u"14.230");
  form.SetChecked(CheckBox::PskReporter, true);

  // The window's runner: the library's stop on a thread of its own, and, while it runs, the
  // spot timer and the watch's read on the window's thread.
  class StopAside : public HereRunner {
   public:
    std::function<void()> while_stopping;
    std::promise<void>* stopping = nullptr;
    void RunStep(CloseStep step, const std::function<void()>& work, Ms longest) override {
      if (step != CloseStep::StopLibrary) return HereRunner::RunStep(step, work, longest);
      std::thread stop(work);
      stopping_seen.wait();
      while_stopping();
      stop.join();
    }
    std::shared_future<void> stopping_seen;
  } aside;
  aside.stopping_seen = locking_library.stopping.get_future().share();
  aside.while_stopping = [&] {
    spotting.SendFromForm();
    static_cast<void>(locking_reporter.ReadOutcome());
    locking_library.let_stop_end.set_value();
  };

  EXPECT_TRUE(close.Run({budget, desktop, state, locking_reporter}, aside));

  EXPECT_TRUE(locking_library.blocked.empty()) << locking_library.blocked.front();
  EXPECT_EQ(journal_file.Lines().back(),
            "2026-12-27T15:46:12Z,F4XYZ,14230,PSK Reporter,failed: not sent: the library was "
            "stopping as Spotwright closed");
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

  CloseBudget budget;
  CloseParts parts{budget, desktop, state, reporter};
  parts.write_outcomes = [&] {
    while (const auto outcome = reporter.ReadOutcome()) ledger.TakePskOutcome(*outcome);
    ledger.CloseAll();
    EXPECT_FALSE(journal.Close(kNow));
  };
  CloseSequence close;
  HereRunner runner;
  EXPECT_TRUE(close.Run(parts, runner));

  EXPECT_EQ(file.Lines(),
            (std::vector<std::string>{"utc,callsign,frequency_khz,destination,outcome",
                                      "2026-12-27T15:46:12Z,F4XYZ,14230.5,PSK Reporter,"
                                      "sent: in a datagram at 2026-12-27T15:46:17Z"}));
}

}  // namespace
}  // namespace spotwright
