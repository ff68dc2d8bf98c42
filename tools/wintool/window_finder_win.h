// Turning a window argument (a handle or a path, see window_path.h) into a window.
#pragma once

#include <windows.h>

#include <string_view>

namespace spotwright::wintool {

// The window the argument names, or nullptr when it names none (or is malformed).
HWND ResolveWindow(std::wstring_view argument);

}  // namespace spotwright::wintool
