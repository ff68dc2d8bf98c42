// What the spot history window and the spotting settings dialog share: their controls made,
// fonted, measured and placed at the window's DPI. Places and sizes are given at 96 DPI and
// scaled; text is measured in the font it is shown in, so that no caption is cut.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/handles_win.h"

namespace spotwright {

// `value` (pixels at 96 DPI) at `dpi`.
int ScaleToDpi(int value, UINT dpi);

// The font of these windows at `dpi`: the system's message font, the one Windows' own dialogs
// show, 9 points where the system gives none.
GdiObject WindowFontForDpi(UINT dpi);

// A child control with that id; its text may be empty.
HWND MakeControl(HWND parent, const wchar_t* window_class, std::wstring_view text, DWORD style,
                 int id, DWORD ex_style = 0);

// The size of `text` in `font`. With `wrap_width` above 0 the text is broken into lines no
// wider than that (at least one line high even when empty).
SIZE MeasureText(HWND window, HGDIOBJ font, std::wstring_view text, int wrap_width = 0);

// A window's whole text.
std::wstring ControlText(HWND control);

// Gives every child of `window` the font.
void SetChildrenFont(HWND window, HGDIOBJ font);

// Moves a child to the rectangle (client pixels of its parent).
void PlaceControl(HWND control, int left, int top, int width, int height);

// A push button's or check box's width for its caption: the caption and its padding.
int ButtonWidth(HWND button, HGDIOBJ font, UINT dpi, int least96);
int CheckBoxWidth(HWND box, HGDIOBJ font, UINT dpi);

}  // namespace spotwright
