#include "settings/profile_file_win.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "common/executable_path_win.h"
#include "common/handles_win.h"
#include "common/wide_text_win.h"

namespace spotwright {

namespace {

// The default handed to the profile functions to tell an absent key from any stored value
// (a noncharacter, which no typed value holds).
constexpr wchar_t kAbsent[] = L"\xFDD0";
// The longest value read; a longer one is cut there (far beyond anything the program writes).
constexpr DWORD kLongestValue = 1u << 24;

constexpr unsigned char kUtf16LeMark[] = {0xFF, 0xFE};
constexpr unsigned char kUtf16BeMark[] = {0xFE, 0xFF};
constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

template <std::size_t N>
bool StartsWith(const std::vector<char>& bytes, const unsigned char (&mark)[N]) {
  if (bytes.size() < N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<unsigned char>(bytes[i]) != mark[i]) return false;
  }
  return true;
}

std::wstring Decode(const char* bytes, std::size_t count, UINT code_page) {
  if (count == 0) return {};
  const int length = MultiByteToWideChar(code_page, 0, bytes, static_cast<int>(count), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) {
    MultiByteToWideChar(code_page, 0, bytes, static_cast<int>(count), text.data(), length);
  }
  return text;
}

// The file's text, whatever encoding the profile functions would read it in.
std::wstring TextOf(const std::vector<char>& bytes) {
  if (StartsWith(bytes, kUtf16LeMark) || StartsWith(bytes, kUtf16BeMark)) {
    const bool big_endian = StartsWith(bytes, kUtf16BeMark);
    std::wstring text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      text += static_cast<wchar_t>(big_endian ? (first << 8 | second) : (second << 8 | first));
    }
    return text;
  }
  if (StartsWith(bytes, kUtf8Mark)) return Decode(bytes.data() + 3, bytes.size() - 3, CP_UTF8);
  return Decode(bytes.data(), bytes.size(), CP_ACP);
}

// The whole file into `bytes`; false when it exists but can not be read. A missing file reads
// as empty.
bool ReadWholeFile(const std::wstring& path, std::vector<char>& bytes) {
  bytes.clear();
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  std::vector<char> chunk(65536);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) {
      return false;
    }
    if (read == 0) return true;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + read);
  }
}

bool WriteWholeFile(const std::wstring& path, const std::wstring& text) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  std::vector<char> bytes(std::begin(kUtf16LeMark), std::end(kUtf16LeMark));
  for (const wchar_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
  }
  DWORD written = 0;
  const bool whole =
      WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  file.reset();
  if (!whole) DeleteFileW(path.c_str());
  return whole;
}

// Drops whatever the profile functions hold of the file in memory.
void ReleaseCached(const std::wstring& path) {
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
}

}  // namespace

ProfileFileWin::ProfileFileWin(std::u16string path)
    : save_(*this, std::move(path), GetCurrentProcessId()) {}

std::u16string ProfileFileWin::ReadString(std::u16string_view section, std::u16string_view key,
                                          std::u16string_view fallback) {
  const std::wstring file = Wide(save_.ReadPath());
  const std::wstring wide_section = Wide(section);
  const std::wstring wide_key = Wide(key);
  // A value that fills the buffer may have been cut: read again with twice the room.
  std::vector<wchar_t> buffer(256);
  DWORD length = 0;
  for (;;) {
    const auto size = static_cast<DWORD>(buffer.size());
    length = GetPrivateProfileStringW(wide_section.c_str(), wide_key.c_str(), kAbsent,
                                      buffer.data(), size, file.c_str());
    if (length + 1 < size || size >= kLongestValue) break;
    buffer.resize(buffer.size() * 2);
  }
  const std::wstring_view value(buffer.data(), length);
  if (value == kAbsent) return std::u16string(fallback);
  return FromWide(value);
}

bool ProfileFileWin::WriteString(std::u16string_view section, std::u16string_view key,
                                 std::u16string_view value) {
  return save_.Write(section, key, value);
}

bool ProfileFileWin::Commit() { return save_.Commit(); }

bool ProfileFileWin::MakeCopy(std::u16string_view file, std::u16string_view copy) {
  std::vector<char> bytes;
  return ReadWholeFile(Wide(file), bytes) && WriteWholeFile(Wide(copy), TextOf(bytes));
}

bool ProfileFileWin::WriteKey(std::u16string_view path, std::u16string_view section,
                              std::u16string_view key, std::u16string_view value) {
  return WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                    Wide(path).c_str()) != FALSE;
}

bool ProfileFileWin::Flush(std::u16string_view path) {
  const std::wstring wide = Wide(path);
  ReleaseCached(wide);
  // Others may go on reading (and, for the file written in place, writing) it meanwhile.
  const FileHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && FlushFileBuffers(file.get()) != FALSE;
}

bool ProfileFileWin::Replace(std::u16string_view copy, std::u16string_view file) {
  const std::wstring from = Wide(copy);
  const std::wstring to = Wide(file);
  ReleaseCached(from);
  ReleaseCached(to);
  // MOVEFILE_WRITE_THROUGH: the rename itself has reached the disk when this returns.
  return MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

void ProfileFileWin::Remove(std::u16string_view path) {
  const std::wstring wide = Wide(path);
  ReleaseCached(wide);
  DeleteFileW(wide.c_str());
}

}  // namespace spotwright
