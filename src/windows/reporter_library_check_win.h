// PSKReporter.dll is loaded at the first call into it. Checking it at start-up lets the
// operator read a plain message naming the file instead of a loader failure later.
#pragma once

#include <windows.h>

namespace spotwright {

// Loads PSKReporter.dll by its full path in the program's folder, with the LoadLibraryExW
// `load_flags` (see RestrictDllSearch), and checks its four functions. Throws UserError naming
// the file and the reason when it is missing or damaged.
void RequireReporterLibrary(DWORD load_flags);

}  // namespace spotwright
