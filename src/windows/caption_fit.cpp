/*
 * Works on plain pixel numbers and a width function from the caller, without touching a window.
 */
#include "windows/caption_fit.h"

#include <algorithm>

namespace spotwright {

int WidestRight(const ControlRect& control, std::span<const ControlRect> others, int client_right,
                int gap) {
  int limit = client_right - gap;
  for (const ControlRect& other : others) {
    const bool to_the_right = other.left > control.left;
    // Strict comparisons: a control that starts exactly at this one's bottom edge shares no row.
    const bool shares_rows = other.top < control.bottom && other.bottom > control.top;
    if (to_the_right && shares_rows) limit = std::min(limit, other.left - gap);
  }
  return std::max(limit, control.right);
}

ControlRect CaptionRows(const ControlRect& box, int caption_height) {
  const int spare = box.bottom - box.top - caption_height;
  if (spare <= 0) return box;
  // Rows 10 to 30 with a caption 13 high: spare 7, so 13 to 26, the odd pixel below.
  const int top = box.top + spare / 2;
  return {box.left, top, box.right, top + caption_height};
}

int FittingFontHeight(int largest, int smallest, int room,
                      const std::function<int(int)>& width_at) {
  // The smallest height is returned unmeasured.
  for (int height = largest; height > smallest; --height) {
    if (width_at(height) <= room) return height;
  }
  return smallest;
}

}  // namespace spotwright
