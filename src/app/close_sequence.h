// The window's close: the settings are saved, then FormClose stops the PSK Reporter client,
// the spots' last outcomes go to the journal, and the logbook's rig control is switched back.
// The same steps serve the operator's close, the close the poll tick asks for when MMSSTV has
// gone, and the end of the Windows session. Windows ends the program as soon as it has handled
// the end of the session, so when that comes while a close is under way (waiting in a step, or
// on a box a step showed), it finishes that close's remaining steps itself, in their order.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>

#include "core/form.h"
#include "core/program_state.h"
#include "desktop/desktop.h"
#include "spots/psk_reporter.h"

namespace spotwright {

enum class CloseStep { SaveSettings, StopLibrary, AwaitAnswers, WriteOutcomes, SwitchBack };

// The steps in their order.
inline constexpr std::array<CloseStep, 5> kCloseSteps = {
    CloseStep::SaveSettings, CloseStep::StopLibrary, CloseStep::AwaitAnswers,
    CloseStep::WriteOutcomes, CloseStep::SwitchBack};

// What the close steps act on. An empty function is a step with nothing to do: `save_settings`
// is empty when the settings were never restored.
struct CloseParts {
  Desktop& desktop;
  Form& form;
  ProgramState& state;
  PskReporter& reporter;
  std::function<void()> save_settings;
  // Waits a while for answers still due from the destinations.
  std::function<void()> await_answers = {};
  // Writes the spots' last outcomes: only once the library has stopped are its last ones known.
  std::function<void()> write_outcomes = {};
};

// Runs a step's work; the window reports a step's error in its box, and the next step still
// runs. The work may refer to `parts` for as long as it runs.
using RunCloseStep = std::function<void(CloseStep, const std::function<void()>&)>;
// At the end of the session, for the step that was under way when it came: lets what that step
// still does end, within the session's budget.
using FinishCloseStep = std::function<void(CloseStep)>;

class CloseSequence {
 public:
  // Runs the close steps in their order. A close asked for again while they run (from inside
  // one of their waits) or after they ran does nothing and returns false.
  bool Run(const CloseParts& parts, const RunCloseStep& run_step);
  // The end of the session: lets the step under way (if any) finish through `finish`, then runs
  // the steps not begun yet, in order. Returns false when the close had ended already.
  bool RunForSessionEnd(const CloseParts& parts, const RunCloseStep& run_step,
                        const FinishCloseStep& finish);
  bool begun() const { return next_ != 0; }
  bool ended() const { return next_ == kCloseSteps.size() && !under_way_; }

 private:
  void RunRemaining(const CloseParts& parts, const RunCloseStep& run_step);

  std::size_t next_ = 0;  // the first step not begun
  std::optional<CloseStep> under_way_;
};

// FormClose's second step: switches the logbook's rig control back when a logbook window
// exists and cbOmnirig is ticked.
void SwitchLogbookBack(Desktop& desktop, Form& form, ProgramState& state);

}  // namespace spotwright
