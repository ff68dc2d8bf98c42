/*
 * Loads the PSK Reporter library from the program's own folder and looks up each function the
 * program needs by name, so that a start with a missing or foreign library ends in a UserError
 * that names the path. On success nothing is handed back: the module handle is neither kept nor
 * freed.
 */
#include "windows/reporter_library_check_win.h"

#include <windows.h>

#include "common/executable_path_win.h"
#include "settings/profile_file_win.h"
#include "core/text.h"
#include "core/user_error.h"
#include "common/system_error_win.h"
#include "common/wide_text_win.h"

namespace spotwright {

void RequireReporterLibrary(DWORD load_flags) {
  const std::u16string path = PathBesideExecutable(u"PSKReporter.dll");
  // The module stays loaded for the whole run; the delayed import then finds it.
  HMODULE library = LoadLibraryExW(Wide(path).c_str(), nullptr, load_flags);
  if (library == nullptr) {
    // Read before the message is put together, since system calls made on the way may set another
    // error code.
    const DWORD error = GetLastError();
    throw UserError("Spotwright cannot start: the PSK Reporter library \"" + ToUtf8(path) +
                    "\" could not be loaded.\r\n\r\n" + SystemErrorText(error, u"PSKReporter.dll") +
                    "\r\n\r\nPut PSKReporter.dll beside Spotwright.exe.");
  }
  for (const char* function :
       {"ReporterInitialize", "ReporterSeenCallsign", "ReporterTickle", "ReporterUninitialize"}) {
    if (GetProcAddress(library, function) == nullptr) {
      throw UserError("Spotwright cannot start: the PSK Reporter library \"" + ToUtf8(path) +
                      "\" is damaged or of another kind: it has no function " + function +
                      ".\r\n\r\nPut the PSKReporter.dll that came with Spotwright beside it.");
    }
  }
}

}  // namespace spotwright
