// Private messages the stand-ins understand, so tests can provoke conditions the real
// programs show only now and then.
#pragma once

#include <windows.h>

namespace spotwright::standins {

// Posted or sent to a stand-in's main window: its user-interface thread sleeps wParam
// milliseconds, so the program looks hung (WM_GETTEXT and other sends time out meanwhile).
inline constexpr UINT kHangMessage = WM_APP + 1;

// Posted to the SSTV stand-in's main window: it shows a message box titled "MMSSTV notice"
// (text "The stand-in was asked to show this box.", button OK), so tests can practise finding
// and dismissing message boxes of another process.
inline constexpr UINT kShowMessageBoxMessage = WM_APP + 2;

// Call from a main window's procedure; true when the message was the hang request.
inline bool HandleHangRequest(UINT message, WPARAM wparam) {
  if (message != kHangMessage) return false;
  Sleep(static_cast<DWORD>(wparam));
  return true;
}

}  // namespace spotwright::standins
