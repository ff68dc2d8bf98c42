// Asking another process's tool bar for a button's rectangle: TB_GETITEMRECT needs an address
// in the tool bar's own process, so a 16-byte block is made there, filled by the tool bar,
// read back and released (the same steps Spotwright takes).
#pragma once

#include <windows.h>

#include <string>

namespace spotwright::wintool {

// {"result":N,"rect":[l,t,r,b]} ("rect" null when the tool bar refused); empty when the
// process could not be opened or the block not made; "timeout" when the tool bar did not answer.
std::string QueryToolBarItemRect(HWND tool_bar, int index);

}  // namespace spotwright::wintool
