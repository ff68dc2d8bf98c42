#include "app/show_sequence.h"

#include "logbook/logbook_windows.h"
#include "logbook/rig_control.h"
#include "logbook/toolbar_press.h"
#include "sstv/log_panel_reader.h"
#include "sstv/sstv_launcher.h"

namespace spotwright {

void RunShowSequence(Desktop& desktop, Form& form, ProgramState& state,
                     const CloseSequence& close) {
  form.WaitWithMessages(1000);
  if (close.begun()) return;
  if (form.IsChecked(CheckBox::Omnirig)) EnableLogbookRigControl(desktop, form);
  form.WaitWithMessages(2000);
  if (close.begun()) return;
  LaunchSstvProgramAtStartUp(desktop, form, state);
  form.WaitWithMessages(1000);
  if (close.begun()) return;
  if (desktop.FindTopLevel(kSstvWindowClass) != 0) {
    form.EnableTimer(Timer::Poll, true);
    if (desktop.FindTopLevel(kLogbookWindowClass) != 0) PressLogbookToolbarButton(desktop, state);
  } else {
    WatchForSstvWindow(desktop, form, state);  // read from the moment it appears
  }
}

}  // namespace spotwright
