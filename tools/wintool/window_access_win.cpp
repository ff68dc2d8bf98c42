/*
 * Wraps the window calls the other wintool sources build on: reading class names and texts,
 * sending messages with a time limit, and listing windows. TextOf goes through SendTimed, so a
 * window that does not answer yields no value instead of blocking the caller.
 */
#include "wintool/window_access_win.h"

namespace spotwright::wintool {

std::wstring ClassNameOf(HWND window) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(window, name, 256);
  return std::wstring(name, static_cast<std::size_t>(length > 0 ? length : 0));
}

// Two messages are sent, each with its own limit, so the default of 5000 ms can add up to about 10
// seconds.
std::optional<std::wstring> TextOf(HWND window, UINT timeout_ms) {
  const auto length = SendTimed(window, WM_GETTEXTLENGTH, 0, 0, timeout_ms);
  if (!length) return std::nullopt;
  // Some controls report less than they hold; leave room and read up to the first NUL.
  std::wstring text(static_cast<std::size_t>(*length) + 256, L'\0');
  const auto copied =
      SendTimed(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), timeout_ms);
  if (!copied) return std::nullopt;
  // Cuts off the unused room: a reported length of 10 makes a buffer of 266 characters, of which
  // those before the first NUL stay.
  text.resize(wcsnlen(text.c_str(), text.size()));
  return text;
}

std::optional<LRESULT> SendTimed(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                 UINT timeout_ms) {
  DWORD_PTR result = 0;
  // The return value only tells whether an answer came; the answer itself is in `result`. An
  // answer of 0 is thus kept apart from no answer. SMTO_ABORTIFHUNG gives up early on a window the
  // system already considers hung.
  if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                           timeout_ms, &result)) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(result);
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

namespace {

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  // TRUE keeps the enumeration going; FALSE would end it at this window.
  return TRUE;
}

}  // namespace

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

bool SameClassName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring HandleText(HWND window) { return std::to_wstring(reinterpret_cast<UINT_PTR>(window)); }

}  // namespace spotwright::wintool
