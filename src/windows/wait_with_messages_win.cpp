/*
 * Keeps the calling thread's messages flowing while it waits for a condition or for its time to
 * run out.
 */
#include "windows/wait_with_messages_win.h"

#include "windows/key_route_win.h"
#include "windows/wait_clock.h"

namespace spotwright {

void WaitWithMessages(std::uint32_t ms) {
  WaitWithMessagesUntil([] { return false; }, ms);
}

bool WaitWithMessagesUntil(const std::function<bool()>& done, std::uint32_t ms) {
  const std::uint32_t start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // PeekMessageW has removed the quit, so it is put back for the outer loop.
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
      }
      if (RouteKeys(message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Tested once the queue is empty, so even a wait of 0 ms handles the waiting messages and
    // tests once.
    if (done()) return true;
    const std::uint32_t now = GetTickCount();
    if (WaitIsOver(start, now, ms)) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, WaitRemaining(start, now, ms), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

}  // namespace spotwright
