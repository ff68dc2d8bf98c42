// The message font of the desktop, so the stand-ins' windows look like ordinary dialogs.
#pragma once

#include <windows.h>

#include "common/handles_win.h"

namespace spotwright::standins {

GdiFont CreateMessageFont();

// Sends WM_SETFONT with `font` to every descendant of `root`.
void ApplyFontToDescendants(HWND root, HFONT font);

}  // namespace spotwright::standins
