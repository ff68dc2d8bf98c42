#include "spots/outbox_file_win.h"

#include <windows.h>

#include "common/wide_text_win.h"

namespace spotwright {

namespace {

// Others may read the outbox while this run holds it (a text viewer), never write or delete it.
constexpr DWORD kHeldSharing = FILE_SHARE_READ;

std::optional<std::string> ReadWhole(HANDLE file) {
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 ||
      static_cast<unsigned long long>(size.QuadPart) > OutboxFilesWin::kLargestOutbox) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() &&
      !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    return std::nullopt;
  }
  bytes.resize(read);
  return bytes;
}

bool WriteWhole(HANDLE file, std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

}  // namespace

OutboxOpening OutboxFilesWin::Hold(std::u16string_view path) {
  const std::wstring name = Wide(path);
  held_.reset(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kHeldSharing, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (held_) {
    auto bytes = ReadWhole(held_.get());
    if (!bytes) {
      held_.reset();
      return {OutboxHold::Unreadable, {}};
    }
    return {OutboxHold::Held, std::move(*bytes)};
  }
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return {OutboxHold::Absent, {}};
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
    return {OutboxHold::HeldElsewhere, {}};
  }
  // It cannot be written (a read-only file, no right to write it): read it only.
  const FileHandle file(CreateFileW(name.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return {OutboxHold::Unreadable, {}};
  auto bytes = ReadWhole(file.get());
  if (!bytes) return {OutboxHold::Unreadable, {}};
  return {OutboxHold::ReadOnly, std::move(*bytes)};
}

std::optional<std::string> OutboxFilesWin::Read(std::u16string_view path) {
  const FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  return ReadWhole(file.get());
}

bool OutboxFilesWin::WriteThrough(std::u16string_view path, std::string_view bytes) {
  const FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || !WriteWhole(file.get(), bytes)) return false;
  // On the disk before the copy takes its finished name: a rename that reached the disk before
  // the content would leave an empty copy after a power cut, taken for the outbox.
  return FlushFileBuffers(file.get()) != FALSE;
}

bool OutboxFilesWin::Replace(std::u16string_view from, std::u16string_view to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool OutboxFilesWin::Rewrite(std::u16string_view path, std::string_view bytes) {
  if (!held_) {
    // The first rewrite makes the outbox; from now on this run holds it.
    held_.reset(CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, kHeldSharing, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held_) return false;
  }
  LARGE_INTEGER start = {};
  return SetFilePointerEx(held_.get(), start, nullptr, FILE_BEGIN) &&
         WriteWhole(held_.get(), bytes) && SetEndOfFile(held_.get()) &&
         FlushFileBuffers(held_.get());
}

void OutboxFilesWin::Remove(std::u16string_view path) { DeleteFileW(Wide(path).c_str()); }

}  // namespace spotwright
