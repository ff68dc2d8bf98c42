// Spotwright's entry: the number format, common controls, the main window and the loop.
#include <windows.h>
#include <commctrl.h>

#include <clocale>
#include <string_view>

#include "windows/dll_search_win.h"
#include "windows/key_route_win.h"
#include "windows/main_window_win.h"
#include "windows/reporter_library_check_win.h"
#include "windows/single_instance_win.h"
#include "core/text.h"
#include "core/user_error.h"
#include "common/wide_text_win.h"

namespace {

// The entry's one box, before the main window exists: why Spotwright cannot start. Returns the
// exit code.
int FatalBox(std::string_view text_utf8) {
  MessageBoxW(nullptr, spotwright::Wide(spotwright::FromUtf8(text_utf8)).c_str(), L"Spotwright",
              MB_OK | MB_ICONERROR);
  return 1;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  // Before any DLL is loaded on demand.
  const DWORD own_library_flags = spotwright::RestrictDllSearch();
  spotwright::LoadSystemLibraries(own_library_flags);

  // A second start brings the running Spotwright forward and ends, before anything is read; a
  // start while a Spotwright is still ending waits for it.
  const spotwright::SessionClaim session = spotwright::ClaimSession();
  if (session.decision == spotwright::StartDecision::AnotherRuns) return 0;
  if (session.decision == spotwright::StartDecision::LockHeldElsewhere) {
    return FatalBox(spotwright::kLockHeldElsewhereText);
  }

  // Every number text uses "." as decimal separator and no thousands separator, whatever the
  // user's locale says.
  std::setlocale(LC_NUMERIC, "C");

  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  spotwright::MainWindow window;
  try {
    spotwright::RequireReporterLibrary(own_library_flags);
    window.Create(instance);
  } catch (const spotwright::UserError& error) {
    return FatalBox(error.what());
  }
  window.Show(show_command);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (spotwright::RouteKeys(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
