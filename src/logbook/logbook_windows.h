// Where things are in the companion logbook: its window classes and the menu entries
// Spotwright drives. Positions count from 0. Menus of a missing window read as missing
// (MenuHandle 0, state kMenuStateMissing), which the callers treat as "already checked".
#pragma once

#include <cstdint>
#include <string_view>

#include "desktop/desktop.h"

namespace spotwright {

inline constexpr std::u16string_view kLogbookWindowClass = u"TfmEditNewQso";
inline constexpr std::u16string_view kRigWindowClass = u"TfmOmniRig";
inline constexpr std::u16string_view kSetupDialogClass = u"TfmGlobalSetup";
inline constexpr std::u16string_view kSetupPageControlClass = u"TRzPageControl";
inline constexpr std::u16string_view kSetupTabSheetClass = u"TRzTabSheet";
inline constexpr std::u16string_view kCheckBoxClass = u"TCheckBox";
inline constexpr std::u16string_view kOmniRigBoxText = u"Omni-Rig";
inline constexpr std::u16string_view kSetupToolBarClass = u"TsToolBar";
inline constexpr std::u16string_view kLogbookPanelClass = u"TPanel";
inline constexpr std::u16string_view kLogbookToolBarClass = u"TToolBar";

// An entry of one of the logbook's menus.
struct MenuEntry {
  MenuHandle menu = 0;
  int position = 0;
};

// Rig-control submenu: menu bar entry 1 -> its submenu's entry 0 -> that submenu's entry 7.
inline constexpr int kStartRigControlPosition = 2;
inline constexpr int kCloseRigControlPosition = 1;
// Menu bar entry 1's submenu, entry 6.
inline constexpr int kSetupCommandPosition = 6;

MenuEntry StartRigControlEntry(Desktop& desktop, WindowHandle logbook);
MenuEntry CloseRigControlEntry(Desktop& desktop, WindowHandle logbook);
MenuEntry SetupCommandEntry(Desktop& desktop, WindowHandle logbook);

// A menu entry's identifier as WM_COMMAND carries it in wParam: its low 16 bits.
std::uintptr_t CommandParam(Desktop& desktop, MenuEntry entry);
bool IsChecked(Desktop& desktop, MenuEntry entry);

}  // namespace spotwright
