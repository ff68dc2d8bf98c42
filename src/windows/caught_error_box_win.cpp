/*
 * Shows a caught error in a modal box; an error that arrives while the box is open is dropped, not
 * queued.
 */
#include "windows/caught_error_box_win.h"

#include "common/utf8.h"
#include "common/wide_text_win.h"

namespace spotwright {

void ShowCaughtError(HWND window, const std::string& message_utf8) {
  static bool box_open = false;
  if (box_open) return;
  box_open = true;
  // A window already destroyed gives a box without an owner.
  HWND owner = window != nullptr && IsWindow(window) ? GetAncestor(window, GA_ROOT) : nullptr;
  MessageBoxW(owner, Wide(FromUtf8(message_utf8)).c_str(), L"Spotwright", MB_OK | MB_ICONERROR);
  box_open = false;
}

}  // namespace spotwright
