/*
 * Creates a font and hands it to windows that already exist; controls only borrow the handle, so
 * the GdiFont must outlive them.
 */
#include "shared/ui_font_win.h"

namespace spotwright::standins {

GdiFont CreateMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    return GdiFont(CreateFontIndirectW(&metrics.lfMessageFont));
  }
  LOGFONTW fallback{};
  // A negative height sets the character height, here 12 units, instead of the cell height.
  fallback.lfHeight = -12;
  fallback.lfWeight = FW_NORMAL;
  lstrcpynW(fallback.lfFaceName, L"Tahoma", LF_FACESIZE);
  return GdiFont(CreateFontIndirectW(&fallback));
}

namespace {

BOOL CALLBACK SetFontOf(HWND child, LPARAM font) {
  SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
  return TRUE;
}

}  // namespace

void ApplyFontToDescendants(HWND root, HFONT font) {
  EnumChildWindows(root, &SetFontOf, reinterpret_cast<LPARAM>(font));
}

}  // namespace spotwright::standins
