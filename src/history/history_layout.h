// The spot history window's size, place and column widths, kept in the [History] section of
// Spotwright.ini: written when the window closes, through the settings file's safe save, and
// read when it opens. Sizes are kept in pixels at 96 DPI, so that they fit the window at
// any DPI; the place is in screen pixels.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/profile.h"
#include "history/spot_history.h"
#include "settings/window_placement.h"

namespace spotwright {

inline constexpr std::u16string_view kHistorySection = u"History";

struct HistoryLayout {
  // The window's left and top in screen pixels, its width and height at 96 DPI; none until it
  // was first kept.
  std::optional<ScreenRect> window;
  // Each column's width at 96 DPI; 0 for its usual width.
  std::array<int, kHistoryColumnCount> columns{};
  bool operator==(const HistoryLayout&) const = default;
};

// The smallest and largest window kept, at 96 DPI; a stored size outside them is ignored.
inline constexpr int kHistoryMinWidth = 360;
inline constexpr int kHistoryMinHeight = 240;
inline constexpr int kHistoryMaxSide = 8000;
inline constexpr int kHistoryMaxColumn = 2000;

// Keys Left, Top, Width, Height and Columns ("110,80,70,50,90,300"). A window whose four
// numbers are not all there and sensible is none; a column that is missing, no number or
// wider than kHistoryMaxColumn takes its usual width.
HistoryLayout ReadHistoryLayout(ProfileFile& profile);

// Writes the five keys and commits them; false when the file could not be written (it is then
// as it was).
bool WriteHistoryLayout(ProfileFile& profile, const HistoryLayout& layout);

}  // namespace spotwright
