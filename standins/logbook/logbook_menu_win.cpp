/*
 * Builds the logbook's nested menus from the inside out, since a popup must exist before its
 * parent can take it. Popup makes each level and notes its items' texts by id, which lets a
 * received command be named later. Whoever reorders entries here changes the positions that the
 * header promises.
 */
#include "logbook/logbook_menu_win.h"

#include <initializer_list>

namespace spotwright::standins {
namespace {

struct Item {
  UINT id;  // 0: a separator
  const wchar_t* text;
};

// Adds the items in list order, so an item's index in the list is its menu position; separators
// take a position too but leave no text.
HMENU Popup(std::initializer_list<Item> items, std::map<UINT, std::wstring>& texts) {
  HMENU menu = CreatePopupMenu();
  for (const Item& item : items) {
    if (item.id == 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, item.id, item.text);
      texts[item.id] = item.text;
    }
  }
  return menu;
}

}  // namespace

LogbookMenu BuildLogbookMenu(bool start_entry_checked, bool close_entry_checked) {
  LogbookMenu menu;
  auto& texts = menu.item_texts;

  menu.rig_control = Popup({{1301, L"Rig settings..."},
                            {menu_id::kCloseOmniRig, L"Close OmniRig"},
                            {menu_id::kStartOmniRig, L"Start OmniRig"},
                            {menu_id::kShowRigWindow, L"Show rig window"}},
                           texts);
  // By position, from 0: Start is entry 2 and Close is entry 1. The two marks are independent
  // here, so both or neither may be set.
  if (start_entry_checked) CheckMenuItem(menu.rig_control, 2, MF_BYPOSITION | MF_CHECKED);
  if (close_entry_checked) CheckMenuItem(menu.rig_control, 1, MF_BYPOSITION | MF_CHECKED);

  HMENU interfaces = Popup({{1201, L"DX cluster"},
                            {1202, L"CW keyer"},
                            {1203, L"WinKey"},
                            {1204, L"Rotator"},
                            {1205, L"Digital modes"},
                            {1206, L"Sound card"},
                            {1207, L"LoTW upload"}},
                           texts);
  // The seven items above fill positions 0 to 6, so this submenu lands at 7.
  AppendMenuW(interfaces, MF_POPUP, reinterpret_cast<UINT_PTR>(menu.rig_control), L"Rig control");
  AppendMenuW(interfaces, MF_STRING, 1209, L"Band map");
  // Added without Popup, so its text has to be noted by hand.
  texts[1209] = L"Band map";

  HMENU options = Popup({{1102, L"Colors..."},
                         {1103, L"Fonts..."},
                         {1104, L"Language"},
                         {1105, L"Hot keys..."},
                         {0, nullptr},
                         {menu_id::kSetup, L"Setup..."},
                         {1108, L"Backup settings..."}},
                        texts);
  // Inserting at 0 moves the rest down by one: Setup goes from position 5, counting the separator,
  // to 6.
  InsertMenuW(options, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(interfaces),
              L"Interfaces");

  HMENU file = Popup({{1001, L"New QSO"},
                      {1002, L"Open log..."},
                      {1003, L"Export ADIF..."},
                      {0, nullptr},
                      {menu_id::kExit, L"Exit"}},
                     texts);
  HMENU help = Popup({{1401, L"About..."}}, texts);

  menu.bar.reset(CreateMenu());
  // Attached submenus are destroyed along with the bar, so only the bar needs an owner. File comes
  // first, which puts Options at position 1.
  AppendMenuW(menu.bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(menu.bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(options), L"&Options");
  AppendMenuW(menu.bar.get(), MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
  return menu;
}

}  // namespace spotwright::standins
