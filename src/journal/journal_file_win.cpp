#include "journal/journal_file_win.h"

#include <windows.h>

#include "common/handles_win.h"
#include "common/system_error_win.h"
#include "common/wide_text_win.h"

namespace spotwright {

namespace {

JournalWriteFailure Failure(DWORD error, std::u16string_view path) {
  // A spreadsheet that has the file open holds it with no write sharing until it is closed.
  const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
  return {held, SystemErrorText(error, path)};
}

}  // namespace

std::optional<JournalWriteFailure> JournalFileWin::Append(std::string_view header,
                                                          std::string_view lines) {
  // Append access only: whatever happens, the lines already in the file stay as they are.
  const FileHandle file(CreateFileW(Wide(path_).c_str(), FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return Failure(GetLastError(), path_);

  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.get(), &size)) return Failure(GetLastError(), path_);
  // One write for the whole text, so a line is never left half written by us.
  std::string text = size.QuadPart == 0 ? std::string(header) : std::string();
  text += lines;
  DWORD written = 0;
  if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size()) {
    return Failure(GetLastError(), path_);
  }
  return std::nullopt;
}

std::unique_ptr<JournalFile> JournalFileWin::Beside(std::u16string_view name) const {
  const std::size_t slash = path_.find_last_of(u"\\/");
  const std::u16string folder =
      slash == std::u16string::npos ? std::u16string() : path_.substr(0, slash + 1);
  return std::make_unique<JournalFileWin>(folder + std::u16string(name));
}

}  // namespace spotwright
