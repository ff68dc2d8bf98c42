#include "windows/dll_search_win.h"

#include <string>

namespace spotwright {

namespace {

// From the Windows 8 headers; Windows 7 with KB2533623 knows them too.
constexpr DWORD kSearchDllLoadFolder = 0x00000100;  // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
constexpr DWORD kSearchSystemFolder = 0x00000800;   // LOAD_LIBRARY_SEARCH_SYSTEM32

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

}  // namespace

DWORD RestrictDllSearch() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  // Through a function pointer without arguments: the documented way to cast FARPROC.
  const auto set_default_folders = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set_default_folders != nullptr && set_default_folders(kSearchSystemFolder)) {
    return kSearchDllLoadFolder | kSearchSystemFolder;
  }
  SetDllDirectoryW(L"");
  return LOAD_WITH_ALTERED_SEARCH_PATH;
}

void LoadSystemLibraries(DWORD load_flags) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  for (const wchar_t* name : {L"winhttp.dll", L"msimg32.dll", L"crypt32.dll"}) {
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    // Left loaded: a DLL loaded by name is found among the loaded modules first. A failure
    // leaves the delayed import to the restricted search.
    LoadLibraryExW(path.c_str(), nullptr, load_flags);
  }
}

}  // namespace spotwright
