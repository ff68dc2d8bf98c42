// UTF-16 texts at the Win32 boundary: wchar_t is 16 bits on Windows, so the conversion is a copy.
#pragma once

#include <string>
#include <string_view>

namespace spotwright {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 code needs a 16-bit wchar_t");

inline std::wstring Wide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

inline std::u16string FromWide(std::wstring_view text) {
  return std::u16string(text.begin(), text.end());
}

}  // namespace spotwright
