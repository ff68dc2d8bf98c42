#include "settings/settings_onscreen.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace spotwright {

namespace {

bool Overlaps(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Gap between two ranges on one axis; 0 when they touch or overlap.
std::int64_t Gap(int a_low, int a_high, int b_low, int b_high) {
  if (a_high <= b_low) return std::int64_t{b_low} - a_high;
  if (b_high <= a_low) return std::int64_t{a_low} - b_high;
  return 0;
}

// Squared distance between the nearest points of two rectangles (floating point: the gaps of
// 32-bit coordinates squared do not fit in 64 bits).
double DistanceSquared(const ScreenRect& a, const ScreenRect& b) {
  const auto dx = static_cast<double>(Gap(a.left, a.right, b.left, b.right));
  const auto dy = static_cast<double>(Gap(a.top, a.bottom, b.top, b.bottom));
  return dx * dx + dy * dy;
}

// The start of a span of `length` moved into [low, high); the low end wins when it does not fit.
int ClampSpan(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length));
}

// The start of a span of `length` (at least 0) moved down so that its end still fits in an int.
int StartWithinRange(int start, int length) {
  return static_cast<int>(
      std::min<std::int64_t>(start, std::int64_t{std::numeric_limits<int>::max()} - length));
}

// The area two rectangles share, in pixels.
std::int64_t SharedArea(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t width = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  const std::int64_t height = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

ScreenRect RectAtCorner(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  left = StartWithinRange(left, width);
  top = StartWithinRange(top, height);
  return ScreenRect{left, top, left + width, top + height};
}

ScreenRect KeepOnMonitors(const ScreenRect& rect, const std::vector<Monitor>& monitors) {
  if (monitors.empty()) return rect;
  const Monitor* nearest = nullptr;
  double nearest_distance = std::numeric_limits<double>::infinity();
  for (const Monitor& monitor : monitors) {
    if (Overlaps(rect, monitor.bounds)) return rect;
    const double distance = DistanceSquared(rect, monitor.bounds);
    if (distance < nearest_distance) {
      nearest_distance = distance;
      nearest = &monitor;
    }
  }
  const ScreenRect& work = nearest->work_area;
  const int left = ClampSpan(rect.left, rect.Width(), work.left, work.right);
  const int top = ClampSpan(rect.top, rect.Height(), work.top, work.bottom);
  return ScreenRect{left, top, left + rect.Width(), top + rect.Height()};
}

ScreenRect FitIntoWorkArea(const ScreenRect& rect, const std::vector<Monitor>& monitors) {
  if (monitors.empty()) return rect;
  const Monitor* home = &monitors.front();
  std::int64_t most = -1;
  double nearest = std::numeric_limits<double>::infinity();
  for (const Monitor& monitor : monitors) {
    const std::int64_t shared = SharedArea(rect, monitor.work_area);
    const double distance = DistanceSquared(rect, monitor.work_area);
    if (shared > most || (shared == 0 && most == 0 && distance < nearest)) {
      home = &monitor;
      most = shared;
      nearest = distance;
    }
  }
  const ScreenRect& work = home->work_area;
  const int width = std::clamp(rect.Width(), 0, std::max(work.Width(), 0));
  const int height = std::clamp(rect.Height(), 0, std::max(work.Height(), 0));
  const int left = ClampSpan(rect.left, width, work.left, work.right);
  const int top = ClampSpan(rect.top, height, work.top, work.bottom);
  return ScreenRect{left, top, left + width, top + height};
}

}  // namespace spotwright
