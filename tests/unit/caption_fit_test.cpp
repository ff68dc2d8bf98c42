#include "windows/caption_fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace spotwright {
namespace {

TEST(CaptionFit, ABoxGrowsUpToTheNearestNeighbourSharingItsRows) {
  const ControlRect box{8, 136, 105, 153};
  const std::vector<ControlRect> others = {
      {152, 121, 273, 145},  // an edit higher up but overlapping the box's rows
      {111, 151, 273, 176},  // a button overlapping its last two rows: the nearest
      {8, 120, 142, 137},    // the box above, same left edge: not a neighbour to the right
      {40, 155, 76, 168},    // below the box: shares no row
  };
  EXPECT_EQ(WidestRight(box, others, 291, 2), 109);
}

TEST(CaptionFit, ABoxWithNothingBesideItGrowsToTheClientEdgeAndNeverShrinks) {
  struct Case {
    ControlRect box;
    int expected;
  };
  for (const Case c : {Case{{8, 10, 100, 27}, 289}, Case{{8, 10, 290, 27}, 290}}) {
    EXPECT_EQ(WidestRight(c.box, {}, 291, 2), c.expected);
  }
  // A neighbour touching the box's bottom edge does not share a row.
  const ControlRect touching{152, 27, 200, 40};
  EXPECT_EQ(WidestRight({8, 10, 100, 27}, std::span(&touching, 1), 291, 2), 289);
}

TEST(CaptionFit, ACaptionGrowsPastANeighbourThatSharesOnlyItsBoxsBlankRows) {
  const ControlRect box{8, 136, 105, 153};
  const ControlRect caption = CaptionRows(box, 13);
  EXPECT_EQ(caption.top, 138);
  EXPECT_EQ(caption.bottom, 151);
  const std::vector<ControlRect> others = {
      {152, 121, 273, 145},  // the right-hand column's edit beside the caption
      {111, 151, 273, 176},  // a button below the caption's last row
  };
  EXPECT_EQ(WidestRight(caption, others, 291, 2), 150);
  // A caption as high as its box, or higher, takes the box's rows.
  EXPECT_EQ(CaptionRows(box, 17).top, 136);
  EXPECT_EQ(CaptionRows(box, 20).bottom, 153);
}

TEST(CaptionFit, TheLargestFittingFontHeightIsChosenNeverBelowTheSmallest) {
  const auto width_at = [](int height) { return height * 10; };  // 10 px of caption per pixel
  EXPECT_EQ(FittingFontHeight(11, 9, 200, width_at), 11);        // fits as it is
  EXPECT_EQ(FittingFontHeight(11, 9, 105, width_at), 10);        // one pixel smaller fits
  EXPECT_EQ(FittingFontHeight(11, 9, 50, width_at), 9);          // nothing fits: the smallest
}

TEST(CaptionFit, PointsToPixelsAtCommonDpi) {
  EXPECT_EQ(PointsToPixels(8, 96), 11);
  EXPECT_EQ(PointsToPixels(8, 120), 13);
  EXPECT_EQ(PointsToPixels(8, 144), 16);
  EXPECT_EQ(PointsToPixels(7, 96), 9);
}

}  // namespace
}  // namespace spotwright
