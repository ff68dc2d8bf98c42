// Spotwright's entry: the number format, common controls, the main window and the loop.
#include <windows.h>
#include <commctrl.h>

#include <clocale>

#include "windows/dll_search_win.h"
#include "windows/key_route_win.h"
#include "windows/main_window_win.h"
#include "windows/reporter_library_check_win.h"
#include "windows/single_instance_win.h"
#include "core/text.h"
#include "core/user_error.h"
#include "common/wide_text_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show_command) {
  // Before any DLL is loaded on demand.
  const DWORD own_library_flags = spotwright::RestrictDllSearch();

  // A second start brings the running Spotwright forward and ends, before anything is read.
  const auto session = spotwright::ClaimSession();
  if (!session) return 0;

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
    MessageBoxW(nullptr, spotwright::Wide(spotwright::FromUtf8(error.what())).c_str(),
                L"Spotwright", MB_OK | MB_ICONERROR);
    return 1;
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
