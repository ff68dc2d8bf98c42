// Pressing keys as the operator does: the window's top-level window is brought to the
// foreground, the window itself takes the focus, and the keys go in through SendInput, so the
// target sees them as typed (with the key state a program reads for Ctrl, Alt and Shift).
#pragma once

#include <windows.h>

#include <string>

namespace spotwright::wintool {

// Presses `combination` ("ctrl+h", "ctrl+comma", "alt+g", "escape", "enter", "tab",
// "shift+tab", "a") in `window`: the modifiers down, the key down and up, the modifiers up.
// "true" when the keys went in; a JSON error text (starting with "{") when the combination is
// not known or the input was refused.
std::string PressKeys(HWND window, const std::wstring& combination);

}  // namespace spotwright::wintool
