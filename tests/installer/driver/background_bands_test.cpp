#include "installer/driver/background_bands.h"

#include <gtest/gtest.h>

namespace driver {
namespace {

TEST(GradientBandsTest, RunFromFullBlueAtTheTopToBlackAtTheBottomInOverlappingBands) {
  // The screen of the test bed: 768 rows, a band every second row, up to and including the last.
  std::vector<GradientBand> bands = GradientBands(1024, 768);
  ASSERT_EQ(bands.size(), 385u);
  EXPECT_EQ(bands.front().top, -1);
  EXPECT_EQ(bands.front().bottom, 2);
  EXPECT_EQ(bands.front().blue, 255);
  EXPECT_EQ(bands.back().top, 767);
  EXPECT_EQ(bands.back().blue, 0);
  for (std::size_t i = 1; i < bands.size(); ++i) {
    EXPECT_EQ(bands[i].top, bands[i - 1].top + 2) << i;
    EXPECT_LT(bands[i].top, bands[i - 1].bottom) << "bands overlap, leaving no row unpainted";
    EXPECT_LE(bands[i].blue, bands[i - 1].blue) << i;
    EXPECT_EQ(bands[i].right, 1024);
  }
  // Half way down, half the blue: the level falls by 510 / height a band.
  EXPECT_EQ(bands[192].blue, 128);
}

TEST(GradientBandsTest, ShortAndOddHeightsStayWithinTheBlueLevels) {
  // The last band of an odd height starts a row above the bottom, a little above black.
  std::vector<GradientBand> odd = GradientBands(10, 5);
  ASSERT_EQ(odd.size(), 3u);
  EXPECT_EQ(odd[1].blue, 153);  // 255 - 102
  EXPECT_EQ(odd[2].blue, 51);
  // One row: its only band is full blue; the next step would go far below black.
  std::vector<GradientBand> one = GradientBands(10, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].blue, 255);
  for (const GradientBand& band : GradientBands(3, 3)) {
    EXPECT_GE(band.blue, 0);
    EXPECT_LE(band.blue, 255);
  }
  // A form of no height paints no gradient rather than divide by zero.
  EXPECT_TRUE(GradientBands(1024, 0).empty());
}

}  // namespace
}  // namespace driver
