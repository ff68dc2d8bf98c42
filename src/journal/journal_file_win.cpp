#include "journal/journal_file_win.h"

#include <windows.h>

#include "common/handles_win.h"
#include "desktop/system_error_win.h"
#include "common/wide_text_win.h"

namespace spotwright {

std::optional<std::string> JournalFileWin::Append(std::string_view header, std::string_view lines) {
  // Append access only: whatever happens, the lines already in the file stay as they are.
  const FileHandle file(CreateFileW(Wide(path_).c_str(), FILE_APPEND_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return SystemErrorText(GetLastError(), path_);

  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.get(), &size)) return SystemErrorText(GetLastError(), path_);
  // One write for the whole text, so a line is never left half written by us.
  std::string text = size.QuadPart == 0 ? std::string(header) : std::string();
  text += lines;
  DWORD written = 0;
  if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size()) {
    return SystemErrorText(GetLastError(), path_);
  }
  return std::nullopt;
}

}  // namespace spotwright
