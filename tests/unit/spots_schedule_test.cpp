#include "spots/spot_schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace spotwright {
namespace {

struct Change {
  std::int64_t at_ms;
  const char* callsign;
};

struct SettleCase {
  const char* name;
  std::vector<Change> changes;
  std::int64_t due_ms;  // when the one spot goes
  const char* spotted;  // the callsign it carries
};

// Runs the field's changes on a 100 ms clock, as the window's tick would see them, and returns
// when the first spot fell due and with which callsign.
std::pair<std::int64_t, std::string> RunUntilDue(const std::vector<Change>& changes) {
  SpotSchedule schedule;
  std::string field;
  std::size_t next = 0;
  for (std::int64_t now = 0; now <= 120000; now += 100) {
    while (next < changes.size() && changes[next].at_ms == now) {
      field = changes[next++].callsign;
      schedule.CallsignChanged(now);
    }
    if (schedule.Due(now, u"14.230")) return {now, field};
  }
  return {-1, field};
}

TEST(SpotScheduleTest,
     ASpotGoesFifteenSecondsAfterTheFirstChangeOnceTheCallsignHasStoodFiveSeconds) {
  const std::vector<SettleCase> cases = {
      {"one change", {{0, "K1ABC"}}, 15000, "K1ABC"},
      // Two changes 10 s apart: one spot, 15 s after the first, with the second callsign.
      {"two changes 10 s apart", {{0, "K1ABC"}, {10000, "W1AW"}}, 15000, "W1AW"},
      {"changes within the first 10 s", {{0, "K1"}, {3000, "K1A"}, {9000, "K1AB"}}, 15000, "K1AB"},
      // Typed a letter at a time, 4 s apart: the spot waits for the whole call to stand 5 s.
      {"a letter every 4 s",
       {{0, "K"}, {4000, "K1"}, {8000, "K1A"}, {12000, "K1AB"}, {16000, "K1ABC"}},
       21000,
       "K1ABC"},
      // A typo corrected after 12 s: the corrected call goes, 5 s after the correction.
      {"a typo corrected late", {{0, "K1ABD"}, {12000, "K1ABC"}}, 17000, "K1ABC"},
      {"a change just before the 10 s", {{0, "K1ABC"}, {9900, "K1ABD"}}, 15000, "K1ABD"},
  };
  for (const SettleCase& c : cases) {
    const auto [due, spotted] = RunUntilDue(c.changes);
    EXPECT_EQ(due, c.due_ms) << c.name;
    EXPECT_EQ(spotted, c.spotted) << c.name;
  }
}

TEST(SpotScheduleTest, TheCountdownShowsWholeSecondsLeftAndSpotNowMakesItDue) {
  SpotSchedule schedule;
  EXPECT_FALSE(schedule.SecondsLeft(0));
  schedule.CallsignChanged(1000);
  EXPECT_EQ(schedule.SecondsLeft(1000), 15);
  EXPECT_EQ(schedule.SecondsLeft(1001), 15);  // rounded up: it never reads 0 before it is due
  EXPECT_EQ(schedule.SecondsLeft(15999), 1);
  EXPECT_EQ(schedule.SecondsLeft(16000), 0);
  schedule.CallsignChanged(14000);  // a late change pushes it to 5 s after that change
  EXPECT_EQ(schedule.SecondsLeft(14000), 5);
  EXPECT_FALSE(schedule.Due(15000, u""));
  schedule.SpotNow(15000);
  EXPECT_TRUE(schedule.Due(15000, u""));
  schedule.Done();
  EXPECT_FALSE(schedule.Waiting());
  EXPECT_FALSE(schedule.Due(99000, u""));
}

TEST(SpotScheduleTest, ASpotAwaitingAFrequencyIsTriedOnlyWhenTheFieldChangesWhileItIsNews) {
  SpotSchedule schedule;
  schedule.CallsignChanged(0);
  ASSERT_TRUE(schedule.Due(15000, u"14230"));
  schedule.AwaitFrequency(15000, u"14230");
  EXPECT_FALSE(schedule.SecondsLeft(16000));  // no countdown while it waits for the field
  EXPECT_FALSE(schedule.Due(16000, u"14230"));
  EXPECT_TRUE(schedule.Due(17000, u"14.230"));
  schedule.AwaitFrequency(17000, u"14.23O");  // tried again: still none; still news from 15 s
  EXPECT_FALSE(schedule.Due(18000, u"14.23O"));
  schedule.SpotNow(18000);
  EXPECT_TRUE(schedule.Due(18000, u"14.23O"));
  EXPECT_FALSE(schedule.Stale(15000 + SpotSchedule::kNewsMs - 1));
  EXPECT_TRUE(schedule.Stale(15000 + SpotSchedule::kNewsMs));
  // A new callsign starts a new countdown.
  schedule.CallsignChanged(20000);
  EXPECT_EQ(schedule.state(), SpotSchedule::State::Counting);
  EXPECT_EQ(schedule.DueAt(), 35000);
}

}  // namespace
}  // namespace spotwright
