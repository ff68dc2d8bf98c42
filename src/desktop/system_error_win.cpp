#include "desktop/system_error_win.h"

#include "app/text.h"
#include "desktop/wide_text_win.h"

namespace spotwright {

std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length != 0 && buffer != nullptr) text = Trim(FromWide(std::wstring_view(buffer, length)));
  if (buffer != nullptr) LocalFree(buffer);
  if (text.empty()) return "System error " + std::to_string(code) + ".";
  return ToUtf8(text);
}

}  // namespace spotwright
