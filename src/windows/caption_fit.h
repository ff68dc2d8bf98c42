// Fitting a check box's caption: how far the box may grow to the right without its caption
// reaching a neighbour, and the largest font that lets a caption fit in a given room.
#pragma once

#include <functional>
#include <span>

namespace spotwright {

struct ControlRect {
  int left, top, right, bottom;
};

// The right edge a control may grow to: `gap` short of the nearest left edge among the other
// controls that start to its right and share rows with it, and at most `gap` short of
// `client_right`. Never less than the control's own right edge.
int WidestRight(const ControlRect& control, std::span<const ControlRect> others, int client_right,
                int gap);

// The rows a caption `caption_height` pixels high is drawn in, centred in `box`, as a check
// box draws it: the box's own rows where the caption is the higher.
ControlRect CaptionRows(const ControlRect& box, int caption_height);

// The largest font height in pixels, from `largest` down to `smallest`, at which
// `width_at(height)` is at most `room`; `smallest` when none fits.
int FittingFontHeight(int largest, int smallest, int room, const std::function<int(int)>& width_at);

// A font height in pixels for a size in points at `dpi` (72 points to the inch).
constexpr int PointsToPixels(int points, int dpi) { return (points * dpi + 36) / 72; }

}  // namespace spotwright
