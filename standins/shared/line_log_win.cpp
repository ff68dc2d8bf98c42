/*
 * Appends lines to a shared file as UTF-8, and escapes text so that a value containing line breaks
 * still fits on one line.
 */
#include "shared/line_log_win.h"

#include <windows.h>

#include "common/utf8.h"
#include "common/wide_text_win.h"

namespace spotwright::standins {

// Append access without general write access puts each write at the file's current end, leaving
// earlier lines intact.
LineLog::LineLog(const std::wstring& path)
    : file_(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)) {}

void LineLog::Write(std::wstring_view line) {
  // Without an open file the line is dropped silently.
  if (!file_) return;
  std::string bytes = ToUtf8(FromWide(line));
  bytes += '\n';
  DWORD written = 0;
  WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  FlushFileBuffers(file_.get());
}

std::wstring Quoted(std::wstring_view text) {
  std::wstring result = L"\"";
  for (const wchar_t c : text) {
    switch (c) {
      case L'"': result += L"\\\""; break;
      case L'\\': result += L"\\\\"; break;
      case L'\r': result += L"\\r"; break;
      case L'\n': result += L"\\n"; break;
      default: result += c;
    }
  }
  result += L'"';
  return result;
}

}  // namespace spotwright::standins
