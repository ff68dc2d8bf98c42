#include "logbook/rig_control.h"

#include "logbook/logbook_windows.h"
#include "logbook/send_if_present.h"

namespace spotwright {

namespace {

constexpr std::uint32_t kSetupDialogOpenWaitMs = 500;
constexpr std::uint32_t kSetupClickWaitMs = 500;
constexpr std::uint32_t kSwitchOffWaitMs = 1000;

constexpr std::uintptr_t kLeftButtonDown = 1;  // MK_LBUTTON
constexpr std::uintptr_t kNoButtons = 0;

// The Omni-Rig page's tab on the setup dialog's page control.
constexpr std::intptr_t kOmniRigTabPoint = MakePointParam(60, 239);
constexpr std::intptr_t kOmniRigBoxPoint = MakePointParam(0, 0);
// The point clicked on the setup dialog's tool bar.
constexpr std::intptr_t kSetupSaveButtonPoint = MakePointParam(1, 3);

void PostMenuCommand(Desktop& desktop, WindowHandle logbook, MenuEntry entry) {
  PostIfPresent(desktop, logbook, msg::kCommand, CommandParam(desktop, entry), 0);
}

// Opens the logbook's setup dialog, clicks its Omni-Rig page and "Omni-Rig" box, then its
// tool bar. Each missing window along the way is skipped; the waits still run. A click whose
// button-down did not get through gets no button-up.
void SwitchOffThroughSetupDialog(Desktop& desktop, const SwitchBackWindow& window,
                                 ProgramState& state) {
  state.h = desktop.FindTopLevel(kLogbookWindowClass);
  PostMenuCommand(desktop, state.h, SetupCommandEntry(desktop, state.h));
  window.pause(kSetupDialogOpenWaitMs);

  state.h = desktop.FindTopLevel(kSetupDialogClass);
  state.h1 = desktop.FindChild(state.h, 0, kSetupPageControlClass);
  SendClickIfPresent(desktop, state.h1, kLeftButtonDown, kNoButtons, kOmniRigTabPoint);

  state.h2 = desktop.FindChild(state.h1, 0, kSetupTabSheetClass);
  state.h1 = desktop.FindChild(state.h2, 0, kCheckBoxClass, kOmniRigBoxText);
  // This button-up reports the left button still down; the logbook has always been sent so.
  SendClickIfPresent(desktop, state.h1, kLeftButtonDown, kLeftButtonDown, kOmniRigBoxPoint);
  window.pause(kSetupClickWaitMs);

  state.h1 = desktop.FindChild(state.h2, 0, kSetupToolBarClass);
  PostIfPresent(desktop, state.h1, msg::kLButtonDown, kLeftButtonDown, kSetupSaveButtonPoint);
  PostIfPresent(desktop, state.h1, msg::kLButtonUp, kNoButtons, kSetupSaveButtonPoint);
}

void SwitchOffThroughMenu(Desktop& desktop) {
  const WindowHandle logbook = desktop.FindTopLevel(kLogbookWindowClass);
  const MenuEntry close_entry = CloseRigControlEntry(desktop, logbook);
  if (!IsChecked(desktop, close_entry)) PostMenuCommand(desktop, logbook, close_entry);
}

}  // namespace

void EnableLogbookRigControl(Desktop& desktop, Form& form) {
  if (!form.IsChecked(CheckBox::Omnirig)) return;
  const WindowHandle logbook = desktop.FindTopLevel(kLogbookWindowClass);
  const MenuEntry start_entry = StartRigControlEntry(desktop, logbook);
  if (IsChecked(desktop, start_entry)) return;
  PostMenuCommand(desktop, logbook, start_entry);
}

void cbOmnirigClick(Desktop& desktop, Form& form) {
  if (desktop.FindTopLevel(kLogbookWindowClass) != 0 && form.IsChecked(CheckBox::Omnirig)) {
    EnableLogbookRigControl(desktop, form);
  }
}

void DisableLogbookRigControl(Desktop& desktop, const SwitchBackWindow& window,
                              ProgramState& state) {
  if (!window.box_ticked) return;
  const WindowHandle rig_window = desktop.FindTopLevel(kRigWindowClass);
  const bool rig_window_was_visible = desktop.IsVisible(rig_window);

  if (state.ShowOmniRigInLogbook) {
    SwitchOffThroughSetupDialog(desktop, window, state);
  } else {
    SwitchOffThroughMenu(desktop);
  }
  window.pause(kSwitchOffWaitMs);

  if (!rig_window_was_visible) SendIfPresent(desktop, rig_window, msg::kClose, 0, 0);
}

void SwitchLogbookBack(Desktop& desktop, const SwitchBackWindow& window, ProgramState& state) {
  if (desktop.FindTopLevel(kLogbookWindowClass) != 0 && window.box_ticked) {
    DisableLogbookRigControl(desktop, window, state);
  }
}

}  // namespace spotwright
