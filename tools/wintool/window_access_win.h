// Looking at other programs' windows: class names, texts, children in order, and messages
// sent with a bound on the wait, so a hung target cannot hang wintool.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spotwright::wintool {

inline constexpr UINT kDefaultSendTimeoutMs = 5000;

std::wstring ClassNameOf(HWND window);

// The full text by WM_GETTEXTLENGTH and WM_GETTEXT; nullopt when the window did not answer.
std::optional<std::wstring> TextOf(HWND window, UINT timeout_ms = kDefaultSendTimeoutMs);

// SendMessageTimeoutW; nullopt when the window did not answer in time.
std::optional<LRESULT> SendTimed(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                 UINT timeout_ms = kDefaultSendTimeoutMs);

// Direct children in the children's order (GW_CHILD, then GW_HWNDNEXT).
std::vector<HWND> ChildrenOf(HWND parent);

// Top-level windows in EnumWindows' (z-)order.
std::vector<HWND> TopLevelWindows();

// Window-class names compare as Windows compares them: without regard to case.
bool SameClassName(std::wstring_view a, std::wstring_view b);

std::wstring HandleText(HWND window);

}  // namespace spotwright::wintool
