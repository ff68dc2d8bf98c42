/*
 * Turns a Windows error code into UTF-8 text by asking the system for its message and filling in
 * the subject, with the bare number as the fallback when no message comes back.
 */
#include "desktop/system_error_win.h"

#include "common/handles_win.h"
#include "common/wide_text_win.h"
#include "core/text.h"

namespace spotwright {

std::string SystemErrorText(DWORD code, std::u16string_view subject) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const LocalMemory<wchar_t> owned(buffer);
  std::u16string text;
  if (length != 0 && buffer != nullptr) text = Trim(FromWide(std::wstring_view(buffer, length)));
  if (text.empty()) return "System error " + std::to_string(code) + ".";
  const std::u16string filler =
      subject.empty() ? std::u16string(u"The file") : std::u16string(subject);
  // The search resumes after the inserted filler, so a subject that itself holds "%1" is not
  // expanded again and the loop ends.
  for (std::size_t at = text.find(u"%1"); at != std::u16string::npos;
       at = text.find(u"%1", at + filler.size())) {
    text.replace(at, 2, filler);
  }
  return ToUtf8(text);
}

}  // namespace spotwright
