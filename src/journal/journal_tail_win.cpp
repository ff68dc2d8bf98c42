/*
 * Reads a bounded piece from the end of a file in one go: it takes the size, seeks to the start of
 * the piece and reads up to the end as measured. Any failing step gives nothing, while an empty
 * file gives an empty tail.
 */
#include "journal/journal_tail_win.h"

#include <windows.h>

#include "common/handles_win.h"
#include "common/wide_text_win.h"

namespace spotwright {

std::optional<FileTail> ReadFileTail(const std::u16string& path, std::size_t max_bytes) {
  const FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  LARGE_INTEGER size = {};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return std::nullopt;
  const auto whole = static_cast<unsigned long long>(size.QuadPart);
  // For a file of 100000 bytes and a limit of 65536, count is 65536, reading starts at 34464 and
  // from_start is false.
  const std::size_t count = whole < max_bytes ? static_cast<std::size_t>(whole) : max_bytes;
  LARGE_INTEGER start = {};
  start.QuadPart = static_cast<LONGLONG>(whole - count);
  if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) return std::nullopt;

  FileTail tail;
  tail.from_start = count == whole;
  tail.bytes.resize(count);
  DWORD read = 0;
  if (count != 0 &&
      !ReadFile(file.get(), tail.bytes.data(), static_cast<DWORD>(count), &read, nullptr)) {
    return std::nullopt;
  }
  // Cut to what really arrived, which is less than count if the file shrank after its size was
  // taken.
  tail.bytes.resize(read);
  return tail;
}

}  // namespace spotwright
