// The error box for what a window procedure other than the main window's caught (the main
// window's handlers have their own, see MainWindow::Dispatch).
#pragma once

#include <windows.h>

#include <string>

namespace spotwright {

// Shows the text in an error box owned by the top-level window of `window`. One such box at a
// time: while it is up, its own message loop goes on painting and delivering, and a message
// that keeps failing must not pile boxes up behind it.
void ShowCaughtError(HWND window, const std::string& message_utf8);

}  // namespace spotwright
