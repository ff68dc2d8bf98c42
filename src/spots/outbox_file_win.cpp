/*
 * Reads the outbox whole and supplies the steps for replacing it. The new content goes to a second
 * path with WriteThrough and, only if that returned true, is moved over the old file with Replace,
 * so a failed write leaves the old content in place.
 */
#include "spots/outbox_file_win.h"

#include <windows.h>

#include "common/handles_win.h"
#include "common/wide_text_win.h"

namespace spotwright {

std::optional<std::string> OutboxFilesWin::Read(std::u16string_view path) {
  const FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    // A missing file or folder reads as an empty outbox; other errors give nullopt, so the caller
    // can tell unreadable from empty.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::string();
    return std::nullopt;
  }
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > kLargestOutbox) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() &&
      !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    return std::nullopt;
  }
  // Others may write while the file is open here, so it can have shrunk since its size was taken;
  // only the bytes really read are kept.
  bytes.resize(read);
  return bytes;
}

bool OutboxFilesWin::WriteThrough(std::u16string_view path, std::string_view bytes) {
  // CREATE_ALWAYS empties a copy left from before, and share mode 0 keeps others from opening it
  // meanwhile.
  const FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    return false;
  }
  // On the disk before the copy may take the file's place: a rename that reached the disk before
  // the content would leave an empty outbox after a power cut.
  return FlushFileBuffers(file.get()) != FALSE;
}

bool OutboxFilesWin::Replace(std::u16string_view from, std::u16string_view to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

void OutboxFilesWin::Remove(std::u16string_view path) { DeleteFileW(Wide(path).c_str()); }

}  // namespace spotwright
