#include "app/close_sequence.h"

#include "logbook/logbook_windows.h"
#include "logbook/rig_control.h"

namespace spotwright {

bool CloseSequence::Run(const CloseParts& parts, const RunCloseStep& run_step) {
  if (begun_) return false;
  begun_ = true;
  if (parts.save_settings) run_step(CloseStep::SaveSettings, parts.save_settings);
  run_step(CloseStep::FormClose,
           [&parts] {
             FormClose(parts.desktop, parts.form, parts.state, parts.reporter,
                       parts.reporter_stopped);
           });
  return true;
}

void FormClose(Desktop& desktop, Form& form, ProgramState& state, PskReporter& reporter,
               const std::function<void()>& reporter_stopped) {
  reporter.Uninitialize();
  if (reporter_stopped) reporter_stopped();
  if (desktop.FindTopLevel(kLogbookWindowClass) != 0 && form.IsChecked(CheckBox::Omnirig)) {
    DisableLogbookRigControl(desktop, form, state);
  }
}

}  // namespace spotwright
