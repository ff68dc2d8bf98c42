// Where the DLLs loaded while Spotwright runs may come from: the system folder, and a DLL's own
// folder when it is loaded by its full path. Never the current folder or PATH, so a DLL someone
// left in the folder MMSSTV was started from, or in a folder on PATH, is not loaded.
#pragma once

#include <windows.h>

namespace spotwright {

// Restricts the search for every later DLL load; call it first thing. Uses
// SetDefaultDllDirectories where this Windows has it (Windows 8 and later, Windows 7 with
// KB2533623), else takes the current folder out of the search with SetDllDirectoryW(L"").
// Returns the LoadLibraryExW flags for loading a DLL of ours by its full path.
DWORD RestrictDllSearch();

// Loads winhttp.dll, msimg32.dll and crypt32.dll by their full paths in the system folder, with the flags
// RestrictDllSearch returned, and keeps them loaded for the whole run: Spotwright imports them
// with delayed imports, which then bind to these, never to a copy beside the exe. Call it
// right after RestrictDllSearch.
void LoadSystemLibraries(DWORD load_flags);

}  // namespace spotwright
