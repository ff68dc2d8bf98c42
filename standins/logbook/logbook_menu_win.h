// The logbook's menu bar. Positions count from 0; Spotwright relies on:
//   bar entry 1 ("Options") -> its entry 0 ("Interfaces") -> its entry 7 ("Rig control"):
//       entry 1 "Close OmniRig" (id 1302), entry 2 "Start OmniRig" (id 1303)
//   bar entry 1 ("Options") -> its entry 6 "Setup..." (id 1107)
// Every other position holds an ordinary item of its own id (a separator has none), so a
// wrong position selects something recognisably wrong.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "common/handles_win.h"

namespace spotwright::standins {

namespace menu_id {
inline constexpr UINT kCloseOmniRig = 1302;
inline constexpr UINT kStartOmniRig = 1303;
inline constexpr UINT kShowRigWindow = 1304;
inline constexpr UINT kSetup = 1107;
inline constexpr UINT kExit = 1004;
}  // namespace menu_id

struct LogbookMenu {
  OwnedMenu bar;
  HMENU rig_control = nullptr;  // owned by `bar`
  std::map<UINT, std::wstring> item_texts;
};

LogbookMenu BuildLogbookMenu(bool start_entry_checked, bool close_entry_checked);

}  // namespace spotwright::standins
