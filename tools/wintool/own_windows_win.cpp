/*
 * Makes a window on a detached thread and hands its handle back through a promise, so the caller
 * waits only until creation has succeeded or failed.
 */
#include "wintool/own_windows_win.h"

#include <future>
#include <thread>

namespace spotwright::wintool {

HWND MakeWindow(const std::wstring& window_class, const std::wstring& caption) {
  std::promise<HWND> made;
  std::future<HWND> window = made.get_future();
  // A window's messages go to the thread that created it, so creation and message loop share this
  // one. The strings are copied because the thread outlives the call.
  std::thread([&made, window_class, caption] {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW registration{};
    registration.cbSize = sizeof(registration);
    registration.lpfnWndProc = DefWindowProcW;
    registration.hInstance = instance;
    registration.lpszClassName = window_class.c_str();
    RegisterClassExW(&registration);  // fails harmlessly when made before
    HWND created =
        CreateWindowExW(0, window_class.c_str(), caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        40, 40, 240, 120, nullptr, nullptr, instance, nullptr);
    // Must come before the loop, or the caller would wait for as long as the window lives; a null
    // handle is passed on too.
    made.set_value(created);
    if (created == nullptr) return;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  }).detach();
  return window.get();
}

}  // namespace spotwright::wintool
