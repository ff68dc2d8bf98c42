// The window's close, in its order: the settings are saved, then FormClose stops the PSK
// Reporter client and switches the logbook's rig control back, and only then do Spotwright's
// own last steps run: the wait for DX Summit answers still due, and the spots' last outcomes to
// the journal (with any box that tells of rows lost). The same steps serve the operator's
// close, the close the poll tick asks for when MMSSTV has gone, and the end of the Windows
// session. Windows ends the program as soon as it has handled the end of the session, so when
// that comes while a close is under way (waiting in a step, or on a box a step showed), it
// finishes that close's remaining steps itself, in their order, within the session's budget.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "app/close_budget.h"
#include "core/program_state.h"
#include "desktop/desktop.h"
#include "spots/psk_reporter.h"

namespace spotwright {

enum class CloseStep { SaveSettings, StopLibrary, SwitchBack, AwaitAnswers, WriteOutcomes };

// The steps in their order.
inline constexpr std::array<CloseStep, 5> kCloseSteps = {
    CloseStep::SaveSettings, CloseStep::StopLibrary, CloseStep::SwitchBack, CloseStep::AwaitAnswers,
    CloseStep::WriteOutcomes};

// What the close steps act on, made when the close begins. An empty function is a step with
// nothing to do: `save_settings` is empty when the settings were never restored.
struct CloseParts {
  CloseBudget& budget;
  Desktop& desktop;  // the switch-back's own: its sends are bounded by the budget
  ProgramState& state;
  PskReporter& reporter;
  bool omnirig_ticked = false;  // cbOmnirig as it was when the close began
  std::function<void()> save_settings = {};
  // Waits at most the time given for answers still due from DX Summit.
  std::function<void(std::chrono::milliseconds)> await_answers = {};
  // Writes the spots' last outcomes: only once the library has stopped are its last ones known.
  std::function<void()> write_outcomes = {};
};

// How the window runs a step's work. The two that wait on others (the library's stop and the
// switch-back) go off the window's thread, which takes its messages meanwhile, for at most
// `longest`; the rest run on it. The runner reports a step's error, and the next step runs.
class CloseRunner {
 public:
  virtual ~CloseRunner() = default;
  virtual void RunStep(CloseStep step, const std::function<void()>& work,
                       std::chrono::milliseconds longest) = 0;
  // At the end of the session, for the step that was under way when it came: lets what that
  // step still does away from the window's thread end, waiting at most `longest`.
  virtual void FinishStep(CloseStep step, std::chrono::milliseconds longest) = 0;
};

class CloseSequence {
 public:
  // How long the library may take to send what it holds and stop. It gives up by itself after
  // 2 s (when the collector's name does not resolve, say); at the end of the session, what it
  // could not send by 1.5 s it would not send at all.
  static constexpr std::chrono::milliseconds kLibraryStop{3000};
  static constexpr std::chrono::milliseconds kLibraryStopAtSessionEnd{1500};
  // How long the answers of DX Summit requests still running are awaited.
  static constexpr std::chrono::milliseconds kAnswerWait{2000};
  static constexpr std::chrono::milliseconds kAnswerWaitAtSessionEnd{500};
  // The switch-back's waits and sends are bounded each; this only keeps a close from waiting
  // for ever on a thread that does not end.
  static constexpr std::chrono::milliseconds kSwitchBackAtMost{60000};

  // Runs the close steps in their order. A close asked for again while they run (from inside
  // one of their waits) or after they ran does nothing and returns false.
  bool Run(const CloseParts& parts, CloseRunner& runner);
  // The end of the session: starts the budget's clock, lets the step under way (if any)
  // finish, then runs the steps not begun yet, in order. Returns false when the close had
  // ended already.
  bool RunForSessionEnd(const CloseParts& parts, CloseRunner& runner);
  bool begun() const { return next_ != 0; }
  bool ended() const { return next_ == kCloseSteps.size() && !under_way_; }

 private:
  void RunRemaining(const CloseParts& parts, CloseRunner& runner);

  std::size_t next_ = 0;  // the first step not begun
  std::optional<CloseStep> under_way_;
};

// How long a step's work may run, by the budget.
std::chrono::milliseconds LongestFor(CloseStep step, const CloseBudget& budget);

}  // namespace spotwright
