// Files kept beside the program: the settings, the journal, the stand-ins' logs.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/wide_text_win.h"

namespace spotwright {

// `file_name` in the folder of this process's executable, however long its path is.
inline std::wstring PathBesideExecutable(std::wstring_view file_name) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  path.resize(slash == std::wstring::npos ? 0 : slash + 1);
  path += file_name;
  return path;
}

inline std::u16string PathBesideExecutable(std::u16string_view file_name) {
  return FromWide(PathBesideExecutable(Wide(file_name)));
}

}  // namespace spotwright
