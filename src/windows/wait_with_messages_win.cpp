#include "windows/wait_with_messages_win.h"

#include <windows.h>

#include "windows/wait_clock.h"

namespace spotwright {

void WaitWithMessages(std::uint32_t ms) {
  const std::uint32_t start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const std::uint32_t now = GetTickCount();
    if (WaitIsOver(start, now, ms)) return;
    MsgWaitForMultipleObjectsEx(0, nullptr, WaitRemaining(start, now, ms), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

}  // namespace spotwright
