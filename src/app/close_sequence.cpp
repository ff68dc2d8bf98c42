#include "app/close_sequence.h"

#include <utility>

#include "logbook/logbook_windows.h"
#include "logbook/rig_control.h"

namespace spotwright {

namespace {

// The work of one step; empty when it has nothing to do.
std::function<void()> WorkOf(CloseStep step, const CloseParts& parts) {
  switch (step) {
    case CloseStep::SaveSettings: return parts.save_settings;
    case CloseStep::StopLibrary: return [&parts] { parts.reporter.Uninitialize(); };
    case CloseStep::AwaitAnswers: return parts.await_answers;
    case CloseStep::WriteOutcomes: return parts.write_outcomes;
    case CloseStep::SwitchBack:
      return [&parts] { SwitchLogbookBack(parts.desktop, parts.form, parts.state); };
  }
  return {};
}

}  // namespace

bool CloseSequence::Run(const CloseParts& parts, const RunCloseStep& run_step) {
  if (begun()) return false;
  RunRemaining(parts, run_step);
  return true;
}

bool CloseSequence::RunForSessionEnd(const CloseParts& parts, const RunCloseStep& run_step,
                                     const FinishCloseStep& finish) {
  if (ended()) return false;
  // The step under way is further down this thread's stack, waiting: what it does away from
  // the thread may end now, and the rest of it is left behind.
  if (const auto step = std::exchange(under_way_, std::nullopt)) finish(*step);
  RunRemaining(parts, run_step);
  return true;
}

void CloseSequence::RunRemaining(const CloseParts& parts, const RunCloseStep& run_step) {
  // Each step is taken before it runs, so that a session end arriving inside it goes on with
  // the next one, and the close it interrupted finds nothing left when it resumes.
  while (next_ < kCloseSteps.size()) {
    const CloseStep step = kCloseSteps[next_++];
    const std::function<void()> work = WorkOf(step, parts);
    if (!work) continue;
    under_way_ = step;
    run_step(step, work);
    if (under_way_ == step) under_way_.reset();
  }
}

void SwitchLogbookBack(Desktop& desktop, Form& form, ProgramState& state) {
  if (desktop.FindTopLevel(kLogbookWindowClass) != 0 && form.IsChecked(CheckBox::Omnirig)) {
    DisableLogbookRigControl(desktop, form, state);
  }
}

}  // namespace spotwright
