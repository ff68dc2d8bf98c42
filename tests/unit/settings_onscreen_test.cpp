/*
 * Checks how a stored window rectangle is brought back into view, and how a rectangle is built
 * from a stored corner and size. KeepOnMonitors gets a rectangle with a monitor list, RectAtCorner
 * gets values at the ends of the int range, and both results are compared with exact rectangles.
 * The tests share the constant two-monitor layout and no changing state, so their order does not
 * matter.
 */
#include "settings/settings_onscreen.h"

#include <gtest/gtest.h>

#include <limits>

namespace spotwright {
namespace {

// Two monitors side by side; each has a task bar along its bottom.
const std::vector<Monitor> kTwoMonitors = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
    {{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}},
};

struct OnScreenCase {
  const char* name;
  ScreenRect stored;
  ScreenRect expected;
};

// A rectangle that overlaps a monitor stays put, even when it straddles two. One that overlaps
// none keeps its size and is pushed against the nearest work area: 4000 to 4300 is 300 wide, so
// with the right edge at 3200 it starts at 2900.
TEST(SettingsOnScreen, APositionOffEveryMonitorMovesOntoTheNearestWorkArea) {
  const OnScreenCase cases[] = {
      {"on the first monitor", {100, 100, 400, 350}, {100, 100, 400, 350}},
      {"on the second monitor", {2000, 100, 2300, 350}, {2000, 100, 2300, 350}},
      {"straddling both", {1800, 100, 2100, 350}, {1800, 100, 2100, 350}},
      {"partly above the first", {100, -200, 400, 50}, {100, -200, 400, 50}},
      {"beyond the second on the right", {4000, 100, 4300, 350}, {2900, 100, 3200, 350}},
      {"left of the first", {-3000, 500, -2700, 750}, {0, 500, 300, 750}},
      {"below the second", {2800, 5000, 3100, 5250}, {2800, 734, 3100, 984}},
      {"below the first, nearer it", {100, 1500, 400, 1750}, {100, 790, 400, 1040}},
      {"far up and left", {-5000, -5000, -4700, -4750}, {0, 0, 300, 250}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeepOnMonitors(c.stored, kTwoMonitors), c.expected);
  }
}

// The 800x600 size survives although the area is 640x450; the window hangs over the right and
// bottom edges instead.
TEST(SettingsOnScreen, AWindowLargerThanTheWorkAreaKeepsItsTopLeftInside) {
  const std::vector<Monitor> small = {{{0, 0, 640, 480}, {0, 30, 640, 480}}};
  EXPECT_EQ(KeepOnMonitors({1000, 1000, 1800, 1600}, small), (ScreenRect{0, 30, 800, 630}));
}

TEST(SettingsOnScreen, ExtremeCoordinatesDoNotOverflow) {
  const ScreenRect far{2147483000, 2147483000, 2147483300, 2147483250};
  EXPECT_EQ(KeepOnMonitors(far, kTwoMonitors), (ScreenRect{2900, 734, 3200, 984}));
}

// The corner gives way to the size: kMax - 300 plus 307 would pass the maximum by 7, so left
// slides back to kMax - 307. Negative sizes count as zero.
TEST(SettingsOnScreen, ARectangleAtAStoredCornerStaysWithinTheCoordinatesRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  const struct {
    int left, top, width, height;
    ScreenRect expected;
  } cases[] = {
      {10, 20, 307, 253, {10, 20, 317, 273}},
      {kMax, kMax, 307, 253, {kMax - 307, kMax - 253, kMax, kMax}},
      {kMin, kMin, 307, 253, {kMin, kMin, kMin + 307, kMin + 253}},
      {kMax - 300, 0, 307, 253, {kMax - 307, 0, kMax, 253}},
      {kMax, kMin, kMax, kMax, {0, kMin, kMax, -1}},
      {5, 6, -3, kMin, {5, 6, 5, 6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RectAtCorner(c.left, c.top, c.width, c.height), c.expected)
        << c.left << "," << c.top << " " << c.width << "x" << c.height;
  }
}

TEST(SettingsOnScreen, NoMonitorsLeavesThePositionAlone) {
  EXPECT_EQ(KeepOnMonitors({-5000, 0, -4700, 250}, {}), (ScreenRect{-5000, 0, -4700, 250}));
}

}  // namespace
}  // namespace spotwright
