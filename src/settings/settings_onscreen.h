// Keeps a restored window where the operator can see it.
#pragma once

#include <vector>

#include "settings/window_placement.h"

namespace spotwright {

// The rectangle of the given size whose top-left corner is (left, top), the corner moved up or
// left just as far as needed for the far edges to stay within the coordinates' range: a stored
// corner may be any number. A negative width or height counts as 0.
ScreenRect RectAtCorner(int left, int top, int width, int height);

// `rect` unchanged when it overlaps any of the monitors; otherwise (its monitor has since been
// removed) the rectangle moved, same size, into the work area of the nearest monitor, its
// top-left corner kept inside when it is larger than the work area. Unchanged when there are no
// monitors at all.
ScreenRect KeepOnMonitors(const ScreenRect& rect, const std::vector<Monitor>& monitors);

// `rect` made to fit the work area of the monitor that holds most of it (or, when none holds any,
// the nearest): no wider or higher than that work area, and moved into it as far as needed. A
// window laid out for a larger screen or another DPI is then seen whole. Unchanged when there
// are no monitors at all.
ScreenRect FitIntoWorkArea(const ScreenRect& rect, const std::vector<Monitor>& monitors);

}  // namespace spotwright
