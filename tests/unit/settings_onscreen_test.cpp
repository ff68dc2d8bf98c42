#include "settings/settings_onscreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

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

bool Within(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The spot history window kept at (240, 180), 800 x 440 at 96 DPI, opened again at each screen
// and DPI an operator may have (the task bar along the bottom, 40 pixels at 96 DPI).
TEST(SettingsOnScreen, AKeptWindowIsFittedIntoTheWorkAreaAtEveryScreenAndDpi) {
  const struct {
    int width, height, dpi;
  } screens[] = {{1280, 800, 96}, {1280, 800, 120}, {1280, 800, 144},
                 {1024, 768, 96}, {1024, 768, 120}, {2560, 1600, 192}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + " at " +
                 std::to_string(screen.dpi));
    const ScreenRect bounds{0, 0, screen.width, screen.height};
    const ScreenRect work{0, 0, screen.width, screen.height - 40 * screen.dpi / 96};
    const std::vector<Monitor> monitor = {{bounds, work}};
    const ScreenRect kept = RectAtCorner(240, 180, 800 * screen.dpi / 96, 440 * screen.dpi / 96);
    const ScreenRect fitted = FitIntoWorkArea(kept, monitor);
    EXPECT_TRUE(Within(fitted, work));
    // Only as much smaller as the work area makes it, and moved only as far as needed.
    EXPECT_EQ(fitted.Width(), std::min(kept.Width(), work.Width()));
    EXPECT_EQ(fitted.Height(), std::min(kept.Height(), work.Height()));
    if (Within(kept, work)) EXPECT_EQ(fitted, kept);
  }
  // At 144 DPI on 1280 x 800 the window, 1200 x 660, keeps its size and moves left and up.
  const std::vector<Monitor> laptop = {{{0, 0, 1280, 800}, {0, 0, 1280, 740}}};
  EXPECT_EQ(FitIntoWorkArea({240, 180, 1440, 840}, laptop), (ScreenRect{80, 80, 1280, 740}));
}

TEST(SettingsOnScreen, AWindowIsFittedToTheMonitorHoldingMostOfIt) {
  // Mostly on the second monitor, whose work area is smaller: it takes that one's size.
  EXPECT_EQ(FitIntoWorkArea({1800, 100, 3300, 1200}, kTwoMonitors),
            (ScreenRect{1920, 0, 3200, 984}));
  // On no monitor: into the nearest.
  EXPECT_EQ(FitIntoWorkArea({-900, 100, -100, 500}, kTwoMonitors), (ScreenRect{0, 100, 800, 500}));
  EXPECT_EQ(FitIntoWorkArea({5, 5, 50, 50}, {}), (ScreenRect{5, 5, 50, 50}));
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
