/*
 * Finds entries in another program's menus by position, walking down from the menu bar, and reads
 * their identifier and check mark. The handles are looked up anew at each call and none is stored
 * here. A changed menu layout in that program would make these positions point elsewhere.
 */
#include "logbook/logbook_windows.h"

namespace spotwright {

namespace {

constexpr int kMenuBarEntryWithRigControl = 1;
constexpr int kRigControlParentPosition = 0;
constexpr int kRigControlPosition = 7;

MenuHandle SecondMenuOfBar(Desktop& desktop, WindowHandle logbook) {
  return desktop.GetSubMenu(desktop.GetMenu(logbook), kMenuBarEntryWithRigControl);
}

MenuHandle RigControlSubmenu(Desktop& desktop, WindowHandle logbook) {
  // A missing menu is not tested for at any step; its handle is simply passed on to the next
  // lookup.
  const MenuHandle parent =
      desktop.GetSubMenu(SecondMenuOfBar(desktop, logbook), kRigControlParentPosition);
  return desktop.GetSubMenu(parent, kRigControlPosition);
}

}  // namespace

MenuEntry StartRigControlEntry(Desktop& desktop, WindowHandle logbook) {
  return {RigControlSubmenu(desktop, logbook), kStartRigControlPosition};
}

MenuEntry CloseRigControlEntry(Desktop& desktop, WindowHandle logbook) {
  return {RigControlSubmenu(desktop, logbook), kCloseRigControlPosition};
}

MenuEntry SetupCommandEntry(Desktop& desktop, WindowHandle logbook) {
  // Sits one level higher than the rig-control entries: directly in the second menu.
  return {SecondMenuOfBar(desktop, logbook), kSetupCommandPosition};
}

std::uintptr_t CommandParam(Desktop& desktop, MenuEntry entry) {
  // An identifier of 0x1F005, for example, is reduced to 0xF005.
  return desktop.GetMenuItemId(entry.menu, entry.position) & 0xFFFFu;
}

bool IsChecked(Desktop& desktop, MenuEntry entry) {
  // The rig-control callers post their command only when this is false.
  return (desktop.GetMenuState(entry.menu, entry.position) & kMenuChecked) != 0;
}

}  // namespace spotwright
