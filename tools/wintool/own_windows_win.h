// Top-level windows wintool makes itself, so that a test can put a window of a given class and
// caption beside the programs under test (another program's "TfrmMain", say).
#pragma once

#include <windows.h>

#include <string>

namespace spotwright::wintool {

// A visible top-level window of that class and caption, on a thread of its own that answers its
// messages, kept until wintool ends; null when it could not be made.
HWND MakeWindow(const std::wstring& window_class, const std::wstring& caption);

}  // namespace spotwright::wintool
