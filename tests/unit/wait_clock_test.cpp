#include "windows/wait_clock.h"

#include <gtest/gtest.h>

namespace spotwright {
namespace {

TEST(WaitClock, EndsAfterTheRequestedTimeAcrossTheWrap) {
  struct Case {
    std::uint32_t start, now, ms;
    bool over;
    std::uint32_t remaining;
  };
  const Case cases[] = {
      {1000, 1000, 0, true, 0},  // a wait of 0 is over at once
      {1000, 1999, 1000, false, 1},
      {1000, 2000, 1000, true, 0},
      {0xFFFFFF00u, 0xFFFFFFFFu, 1000, false, 745},
      {0xFFFFFF00u, 0x000002E7u, 1000, false, 1},  // wrapped: 999 ms have passed
      {0xFFFFFF00u, 0x000002E8u, 1000, true, 0},   // wrapped: 1000 ms have passed
      {0xFFFFFFFFu, 0x00000000u, 2, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaitIsOver(c.start, c.now, c.ms), c.over) << c.start << " " << c.now;
    EXPECT_EQ(WaitRemaining(c.start, c.now, c.ms), c.remaining) << c.start << " " << c.now;
  }
}

}  // namespace
}  // namespace spotwright
