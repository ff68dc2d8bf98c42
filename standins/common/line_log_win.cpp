/*
 * Writes a UTF-8 log one line at a time, and supplies the path and quoting helpers its callers
 * use.
 */
#include "common/line_log_win.h"

#include <windows.h>

#include "common/utf8_win.h"

namespace spotwright::standins {

// Append access puts each write at the end of the file, and the sharing flags let others read,
// write or delete it meanwhile.
LineLog::LineLog(const std::wstring& path)
    : file_(AdoptHandle(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))) {}

void LineLog::Write(std::wstring_view line) {
  // A log that could not be opened drops its lines silently.
  if (!file_) return;
  std::string bytes = ToUtf8(line);
  bytes += '\n';
  DWORD written = 0;
  WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  FlushFileBuffers(file_.get());
}

std::wstring BesideExecutable(std::wstring_view file_name) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A full buffer means the path was cut off, so the size doubles, 260 to 520 and on, until it
    // fits.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto slash = path.find_last_of(L"\\/");
  path.resize(slash == std::wstring::npos ? 0 : slash + 1);
  path += file_name;
  return path;
}

// Line breaks are escaped so that quoted text stays on one log line.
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
