// The text the system keeps for a window, read without sending the window a message (so a hung
// program cannot hold the caller).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "common/wide_text_win.h"

namespace spotwright {

inline std::u16string StoredWindowText(HWND window) {
  std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 2);
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return FromWide(std::wstring_view(text.data(), length > 0 ? length : 0));
}

}  // namespace spotwright
