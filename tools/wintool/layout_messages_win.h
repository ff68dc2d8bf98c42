// Messages about another program's layout that carry a pointer, sent through a block in that
// program's process: a button's ideal size (what its caption needs, in its own font) and a
// change of DPI as the system tells it, so a window can be laid out at another DPI from outside.
#pragma once

#include <windows.h>

#include <string>

namespace spotwright::wintool {

// BCM_GETIDEALSIZE: {"cx","cy"}; empty when the process could not be reached, "timeout" when
// the button did not answer, "false" when it could not tell.
std::string QueryIdealSize(HWND button);

// WM_DPICHANGED with `dpi` on both axes and the window's present rectangle as the suggested
// one: "true"; empty or "timeout" as above.
std::string SendDpiChanged(HWND window, UINT dpi);

}  // namespace spotwright::wintool
