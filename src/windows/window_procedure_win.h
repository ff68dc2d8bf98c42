// The one window procedure of every window of Spotwright's own. The object that owns a window
// passes itself as CreateWindowExW's last argument; from WM_NCCREATE on each message goes to its
// `LRESULT HandleMessage(HWND, UINT, WPARAM, LPARAM)`, inside RunGuarded: what a handler throws
// never leaves the procedure, its text goes to the object's `ReportError(const std::string&)`.
#pragma once

#include <windows.h>

#include <string>

#include "windows/guarded.h"

namespace spotwright {

template <typename Owner>
LRESULT CALLBACK GuardedWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  // A window whose WM_CREATE failed is not made.
  LRESULT result = message == WM_CREATE ? -1 : 0;
  RunGuarded([&] { result = owner->HandleMessage(window, message, wparam, lparam); },
             [owner](const std::string& text) { owner->ReportError(text); });
  return result;
}

// Registers a window class whose procedure is GuardedWindowProc<Owner>; registering it again
// does no harm.
template <typename Owner>
void RegisterGuardedClass(HINSTANCE instance, const wchar_t* name, WNDCLASSEXW window_class = {}) {
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = GuardedWindowProc<Owner>;
  window_class.hInstance = instance;
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);
}

// The same for a window that the system's dialog manager serves as it serves a dialog: room for
// the dialog's own data (DLGWINDOWEXTRA), and the owner's HandleMessage passes what it does not
// take to DefDlgProcW rather than DefWindowProcW. IsDialogMessageW in the message loop then
// gives it Tab and Shift+Tab (out of a multi-line edit too, which asks its dialog through
// WM_NEXTDLGCTL), the labels' mnemonics, Enter and Esc, and the dialog keeps the focus of the
// control that had it when it is activated again.
template <typename Owner>
void RegisterGuardedDialogClass(HINSTANCE instance, const wchar_t* name,
                                WNDCLASSEXW window_class = {}) {
  window_class.cbWndExtra = DLGWINDOWEXTRA;
  RegisterGuardedClass<Owner>(instance, name, window_class);
}

}  // namespace spotwright
