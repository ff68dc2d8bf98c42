// Dots per inch on every Windows from 7 on. The per-monitor functions of Windows 10 1607 are
// looked up at run time; where the system lacks them, the system-wide DPI serves, which is
// then every window's DPI anyway.
#pragma once

#include <windows.h>

namespace spotwright {

// The DPI the window is shown at (its monitor's, where the system keeps one per monitor).
UINT DpiOfWindow(HWND window);

// The message-box font of the system's metrics, for `dpi` where the system can give it.
LOGFONTW MessageFontForDpi(UINT dpi);

// Grows a client rectangle to the window rectangle of a window with that style at `dpi`.
void AdjustFrameForDpi(RECT* frame, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace spotwright
