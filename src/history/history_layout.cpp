/*
 * Carries the history window's layout between the settings file and a HistoryLayout. Reading
 * starts from an empty layout and fills in only values that pass their range checks, so a damaged
 * entry falls back to a default instead of failing the read. Writing stores the place as left,
 * top, width and height, which reading turns back into a rectangle, and commits once after the
 * last key is taken.
 */
#include "history/history_layout.h"

#include <string>

#include "core/settings_values.h"
#include "core/text.h"

namespace spotwright {

namespace {

std::optional<int> Number(ProfileFile& profile, std::u16string_view key) {
  const auto value = ParseInt(profile.ReadString(kHistorySection, key, u""));
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

bool Within(const std::optional<int>& value, int low, int high) {
  return value && *value >= low && *value <= high;
}

}  // namespace

HistoryLayout ReadHistoryLayout(ProfileFile& profile) {
  HistoryLayout layout;
  const auto left = Number(profile, u"Left");
  const auto top = Number(profile, u"Top");
  const auto width = Number(profile, u"Width");
  const auto height = Number(profile, u"Height");
  constexpr int kFar = 1 << 24;  // beyond every screen, yet far from overflowing
  // One bad number drops the whole window; left 100 with width 800 gives a right edge of 900.
  if (Within(left, -kFar, kFar) && Within(top, -kFar, kFar) &&
      Within(width, kHistoryMinWidth, kHistoryMaxSide) &&
      Within(height, kHistoryMinHeight, kHistoryMaxSide)) {
    layout.window = ScreenRect{*left, *top, *left + *width, *top + *height};
  }

  const std::u16string columns = profile.ReadString(kHistorySection, u"Columns", u"");
  std::size_t start = 0;
  for (int& column : layout.columns) {
    // After the last item `start` is one past the size, where substr would throw; the remaining
    // columns keep 0. A trailing comma leaves it equal to the size, which is still valid.
    if (start > columns.size()) break;
    std::size_t comma = columns.find(u',', start);
    if (comma == std::u16string::npos) comma = columns.size();
    const auto value = ParseInt(std::u16string_view(columns).substr(start, comma - start));
    if (value && *value > 0 && *value <= kHistoryMaxColumn) column = *value;
    start = comma + 1;
  }
  return layout;
}

bool WriteHistoryLayout(ProfileFile& profile, const HistoryLayout& layout) {
  const auto write = [&](std::u16string_view key, std::u16string_view value) {
    return profile.WriteString(kHistorySection, key, value);
  };
  // Without a window the four stored keys are left untouched.
  if (layout.window) {
    const ScreenRect& window = *layout.window;
    if (!write(u"Left", IntText(window.left)) || !write(u"Top", IntText(window.top)) ||
        !write(u"Width", IntText(window.Width())) || !write(u"Height", IntText(window.Height()))) {
      return false;
    }
  }
  std::u16string columns;
  for (const int column : layout.columns) {
    if (!columns.empty()) columns += u',';
    columns += IntText(column);
  }
  return write(u"Columns", columns) && profile.Commit();
}

}  // namespace spotwright
