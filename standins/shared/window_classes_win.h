// Registering the window classes the stand-ins create. The programs they imitate are Delphi
// programs, so their controls carry Delphi's class names: a "TEdit" is the system EDIT control
// under another name, and so on.
#pragma once

#include <windows.h>

namespace spotwright::standins {

// Registers `new_class` as a superclass of the system (or common-control) class `base_class`:
// same extra bytes and styles, every message passed on to the base class's procedure. Returns false when the base class is unknown or the
// registration failed.
bool RegisterSuperclass(const wchar_t* base_class, const wchar_t* new_class);

// Registers a plain class of this program with the given window procedure, arrow cursor and
// the button-face background.
bool RegisterPlainClass(const wchar_t* class_name, WNDPROC procedure);

// Window procedure for a class whose windows belong to an object: the object passed as
// CreateWindowExW's last argument is attached at WM_NCCREATE, and every message from then on
// goes to its HandleMessage(hwnd, message, wparam, lparam).
template <typename Owner>
LRESULT CALLBACK OwnedWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  Owner* owner = nullptr;
  if (message == WM_NCCREATE) {
    owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  } else {
    owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (owner == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return owner->HandleMessage(hwnd, message, wparam, lparam);
}

}  // namespace spotwright::standins
