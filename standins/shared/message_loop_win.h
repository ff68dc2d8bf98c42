// The message loop of a stand-in's main thread.
#pragma once

#include <windows.h>

namespace spotwright::standins {

// Dispatches this thread's messages until WM_QUIT; returns its exit code.
inline int RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace spotwright::standins
