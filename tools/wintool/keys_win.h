// Pressing keys as the operator does: the window's top-level window is brought to the
// foreground, a child window named takes the focus (a top-level one keeps its focus where it
// is), and the keys go in through SendInput, so the target sees them as typed (with the key
// state a program reads for Ctrl, Alt and Shift). And which window has the keyboard focus.
#pragma once

#include <windows.h>

#include <string>

namespace spotwright::wintool {

// Presses `combination` ("ctrl+h", "ctrl+comma", "alt+g", "escape", "enter", "tab",
// "shift+tab", "a") in `window`: the modifiers down, the key down and up, the modifiers up.
// "true" when the keys went in; a JSON error text (starting with "{") when the combination is
// not known or the input was refused.
std::string PressKeys(HWND window, const std::wstring& combination);

// The window that has the keyboard focus in `window`'s thread; null when none has.
HWND FocusOf(HWND window);

}  // namespace spotwright::wintool
