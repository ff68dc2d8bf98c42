#include "wintool/window_events_win.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace spotwright::wintool {
namespace {

struct WinEventUnhooker {
  void operator()(HWINEVENTHOOK hook) const { UnhookWinEvent(hook); }
};
using UniqueWinEventHook = std::unique_ptr<std::remove_pointer_t<HWINEVENTHOOK>, WinEventUnhooker>;

// Events come as messages to this thread's queue; the wait below wakes on them, and the next
// check of the condition is the answer to them, so the callback itself does nothing.
void CALLBACK OnWindowEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {}

UniqueWinEventHook Hook(DWORD first_event, DWORD last_event) {
  return UniqueWinEventHook(SetWinEventHook(first_event, last_event, nullptr, OnWindowEvent, 0, 0,
                                            WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
}

void DispatchPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

}  // namespace

bool WaitForWindows(const std::function<bool()>& done, DWORD timeout_ms) {
  const UniqueWinEventHook created_to_hidden = Hook(EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE);
  const UniqueWinEventHook renamed = Hook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE);
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeout_ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min(timeout_ms - elapsed, kRecheckMs),
                              QS_ALLINPUT);
    DispatchPending();
  }
}

}  // namespace spotwright::wintool
