// The spot history window's size, place and column widths in [History] of Spotwright.ini.
#include "history/history_layout.h"

#include <gtest/gtest.h>

#include "memory_profile.h"

namespace spotwright {
namespace {

using testing::MemoryProfile;

TEST(HistoryLayoutTest, WhatIsWrittenReadsBackAndTheOtherSectionsStay) {
  MemoryProfile profile(
      {{u"TfrmMain", {{u"edMyCall_Text", u"DL1ABC"}}}, {u"MyOwnNotes", {{u"Rig", u"IC-7300"}}}});
  HistoryLayout layout;
  // The left edge is negative, as on a monitor to the left of the main one, and must survive the
  // round trip. The rectangle holds right and bottom edges, but the file holds sizes: -1060 less
  // -1700 is stored as Width 640.
  layout.window = ScreenRect{-1700, 40, -1700 + 640, 40 + 420};
  layout.columns = {120, 80, 70, 45, 95, 310};

  ASSERT_TRUE(WriteHistoryLayout(profile, layout));
  EXPECT_EQ(profile.commits, 1);
  EXPECT_EQ(ReadHistoryLayout(profile), layout);
  EXPECT_EQ(*profile.Stored(u"History", u"Columns"), u"120,80,70,45,95,310");
  EXPECT_EQ(*profile.Stored(u"History", u"Width"), u"640");
  EXPECT_EQ(*profile.Stored(u"MyOwnNotes", u"Rig"), u"IC-7300");
  EXPECT_EQ(*profile.Stored(u"TfrmMain", u"edMyCall_Text"), u"DL1ABC");
}

TEST(HistoryLayoutTest, AFileThatCannotBeWrittenStaysAsItWas) {
  // The first pass makes the writes fail, the second only the commit. Either way the old columns
  // must remain stored, with no half of the new layout.
  for (const bool commit_fails : {false, true}) {
    MemoryProfile profile({{u"History", {{u"Columns", u"1,2,3,4,5,6"}}}});
    profile.writes_fail = !commit_fails;
    profile.commit_fails = commit_fails;
    HistoryLayout layout;
    layout.columns = {100, 100, 100, 100, 100, 100};
    EXPECT_FALSE(WriteHistoryLayout(profile, layout));
    EXPECT_EQ(*profile.Stored(u"History", u"Columns"), u"1,2,3,4,5,6");
  }
}

// The window is taken whole or not at all: one key that is missing, unreadable or out of range
// drops all four. Columns are judged one by one, and 0 marks a column without a usable width. In
// the last case 120 and 300 keep their places, the four entries between them become 0, and the
// surplus 77 and 88 are ignored. A Left of 2147483647 plus a width of 640 would not fit in a
// 32-bit int.
TEST(HistoryLayoutTest, ValuesThatMakeNoSenseFallBackToTheUsualOnes) {
  const ScreenRect usual_place{10, 20, 10 + 640, 20 + 420};
  const struct {
    std::map<std::u16string, std::u16string> keys;
    std::optional<ScreenRect> window;
    std::array<int, kHistoryColumnCount> columns;
  } cases[] = {
      {{}, std::nullopt, {}},
      {{{u"Left", u"10"}, {u"Top", u"20"}, {u"Width", u"640"}, {u"Height", u"420"}},
       usual_place,
       {}},
      {{{u"Left", u"10"}, {u"Top", u"20"}, {u"Width", u"640"}}, std::nullopt, {}},
      {{{u"Left", u"10"}, {u"Top", u"x"}, {u"Width", u"640"}, {u"Height", u"420"}},
       std::nullopt,
       {}},
      {{{u"Left", u"10"}, {u"Top", u"20"}, {u"Width", u"100"}, {u"Height", u"420"}},
       std::nullopt,
       {}},
      {{{u"Left", u"10"}, {u"Top", u"20"}, {u"Width", u"640"}, {u"Height", u"99999"}},
       std::nullopt,
       {}},
      {{{u"Left", u"2147483647"}, {u"Top", u"20"}, {u"Width", u"640"}, {u"Height", u"420"}},
       std::nullopt,
       {}},
      {{{u"Columns", u"120,80"}}, std::nullopt, {120, 80, 0, 0, 0, 0}},
      {{{u"Columns", u" 120 , -5,abc,,2001,300,77,88"}}, std::nullopt, {120, 0, 0, 0, 0, 300}},
  };
  for (const auto& c : cases) {
    MemoryProfile profile({{u"History", c.keys}});
    const HistoryLayout layout = ReadHistoryLayout(profile);
    EXPECT_EQ(layout.window, c.window);
    EXPECT_EQ(layout.columns, c.columns);
  }
}

}  // namespace
}  // namespace spotwright
