// The system's own message for an error code, as the error box shows it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/handles_win.h"
#include "common/utf8.h"
#include "common/wide_text_win.h"

namespace spotwright {

// UTF-8 text of the system message for `code` (e.g. "The system cannot find the file specified.").
// Some messages name their subject with a "%1" placeholder ("%1 is not a valid Win32
// application."); `subject` fills it, or "The file" when none is given.
inline std::string SystemErrorText(DWORD code, std::u16string_view subject = {}) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const LocalMemory<wchar_t> owned(buffer);
  std::u16string text;
  if (length != 0 && buffer != nullptr) text = FromWide(std::wstring_view(buffer, length));
  // The system's messages end in a line break.
  constexpr std::u16string_view kBlanks = u" \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  text = first == std::u16string::npos
             ? std::u16string()
             : text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  if (text.empty()) return "System error " + std::to_string(code) + ".";
  const std::u16string filler =
      subject.empty() ? std::u16string(u"The file") : std::u16string(subject);
  for (std::size_t at = text.find(u"%1"); at != std::u16string::npos;
       at = text.find(u"%1", at + filler.size())) {
    text.replace(at, 2, filler);
  }
  return ToUtf8(text);
}

}  // namespace spotwright
