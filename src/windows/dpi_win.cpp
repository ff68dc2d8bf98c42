/*
 * Gives the DPI, message font and frame size that suit a window's DPI. Each public function looks
 * up its user32 call on first use and keeps the pointer in a static. Where Windows lacks the call,
 * an older one that takes no DPI stands in.
 */
#include "windows/dpi_win.h"

#include "common/handles_win.h"

namespace spotwright {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// A function of user32.dll, or null where this Windows does not have it.
template <typename Function>
Function User32Function(const char* name) {
  // Looked up at run time because a normal import of a missing function would keep the program
  // from starting.
  static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // Through a function pointer without arguments: the documented way to cast FARPROC.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

UINT SystemDpi() {
  const ScopedDc screen(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
  // 96 is the DPI of Windows at 100% scaling.
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

UINT DpiOfWindow(HWND window) {
  static const auto get_dpi_for_window = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi_for_window && window) {
    // Zero means the window handle was not valid; the system's DPI is used then.
    if (const UINT dpi = get_dpi_for_window(window)) return dpi;
  }
  return SystemDpi();
}

LOGFONTW MessageFontForDpi(UINT dpi) {
  static const auto system_parameters_info_for_dpi =
      User32Function<SystemParametersInfoForDpiFunction>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics = {};
  // Windows tells the structure's version by this size and fails the call when it is wrong.
  metrics.cbSize = sizeof(metrics);
  // On the older call `dpi` has no effect: the font comes sized for the system's DPI.
  const BOOL got =
      system_parameters_info_for_dpi
          ? system_parameters_info_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0,
                                           dpi)
          : SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  // A zeroed LOGFONTW asks for the default height and leaves the face to the font mapper.
  if (!got) {
    metrics.lfMessageFont = LOGFONTW{};
    metrics.lfMessageFont.lfCharSet = DEFAULT_CHARSET;
  }
  return metrics.lfMessageFont;
}

void AdjustFrameForDpi(RECT* frame, DWORD style, DWORD ex_style, UINT dpi) {
  static const auto adjust_window_rect_ex_for_dpi =
      User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  if (adjust_window_rect_ex_for_dpi) {
    // Grows the rectangle in place from client area to whole window. FALSE means no menu bar, so a
    // window with one would come out too low.
    adjust_window_rect_ex_for_dpi(frame, style, FALSE, ex_style, dpi);
  } else {
    AdjustWindowRectEx(frame, style, FALSE, ex_style);
  }
}

}  // namespace spotwright
