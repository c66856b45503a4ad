// The background form as it is on the screen: the blue gradient from top to bottom and the
// setup title, white over its black shadow, also when it is longer than the screen is wide.

#include "installer/driver/background_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "installer/driver/background_bands.h"
#include "installer/driver/setup.h"
#include "tests/support/test_support.h"

namespace driver {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The title's shadow lies this many pixels right of and below the title.
constexpr int kShadowOffset = 4;
// The title lies within the top rows; the gradient is black only at the very bottom.
constexpr int kTitleRows = 100;

struct Extent {
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  void Add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
};

// Where the pixels of this colour lie among the title's rows.
Extent ExtentOf(const testing_support::WindowPicture& picture, COLORREF colour) {
  Extent extent;
  for (int y = 0; y < kTitleRows; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.at(x, y) == colour) extent.Add(x, y);
  return extent;
}

// The gradient's colour of each row, as the bands paint it: each band over the one before.
std::vector<COLORREF> GradientRows(const testing_support::WindowPicture& picture) {
  std::vector<COLORREF> rows(static_cast<std::size_t>(picture.height));
  for (const GradientBand& band : GradientBands(picture.width, picture.height))
    for (int y = std::max(band.top, 0); y <= band.bottom && y < picture.height; ++y)
      rows[static_cast<std::size_t>(y)] = RGB(0, 0, band.blue);
  return rows;
}

testing_support::WindowPicture ShownBackground(::Setup& setup, BackgroundForm& background,
                                               const std::string& title) {
  testing_support::SetStartUpTexts(setup, title);
  background.on_load = nullptr;  // the main sequence is not run here
  background.ShowBackground();
  forms::DoEvents();
  return testing_support::CaptureWindow(background.window());
}

TEST(BackgroundFormTest, TheGradientRunsFromFullBlueAtTheTopToBlackAtTheBottom) {
  ::Setup setup;
  BackgroundForm background(setup);
  testing_support::WindowPicture picture = ShownBackground(setup, background, "Quillora");
  const int right = picture.width - 1, bottom = picture.height - 1;
  EXPECT_EQ(picture.at(right, 0), RGB(0, 0, 255));
  EXPECT_EQ(picture.at(0, bottom), kBlack);
  EXPECT_EQ(picture.at(right, bottom), kBlack);
  // Half way down, half the blue; and the blue never rises on the way down.
  EXPECT_NEAR(GetBValue(picture.at(right, picture.height / 2)), 128, 1);
  for (int y = 1; y < picture.height; ++y) {
    ASSERT_LE(GetBValue(picture.at(right, y)), GetBValue(picture.at(right, y - 1))) << y;
    ASSERT_EQ(picture.at(right, y) & 0x00FFFF, 0u) << "pure blue at row " << y;
  }
}

TEST(BackgroundFormTest, TheTitleIsWhiteOverABlackShadowAndRunsOffALongLine) {
  struct Case {
    std::string application_title;
    bool runs_off;
  } cases[] = {{"Quillora Rirovoz", false},
               {"Quillora Rirovoz Professional Tarn Ridge Edition for Workgroups, Large "
                "Networks and Every Branch Office",
                true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.application_title);
    ::Setup setup;
    BackgroundForm background(setup);
    testing_support::WindowPicture picture =
        ShownBackground(setup, background, c.application_title);
    Extent title = ExtentOf(picture, kWhite);
    Extent shadow = ExtentOf(picture, kBlack);
    ASSERT_GE(title.right, 0) << "no white title";
    ASSERT_GE(shadow.right, 0) << "no black shadow";
    // Drawn at (4, 4), its shadow at (8, 8): the same letters, four pixels further, where the
    // title does not cover them.
    EXPECT_NEAR(title.left, 4, 3);
    EXPECT_NEAR(title.top, 4, 8);
    EXPECT_NEAR(shadow.top, title.top + kShadowOffset, 1);
    EXPECT_NEAR(shadow.bottom, title.bottom + kShadowOffset, 1);
    // Under every white pixel, four pixels further, lies the shadow or the title, never the
    // bare gradient.
    std::vector<COLORREF> gradient = GradientRows(picture);
    int white = 0, shadowed = 0;
    for (int y = 0; y + kShadowOffset < kTitleRows; ++y) {
      for (int x = 0; x + kShadowOffset < picture.width; ++x) {
        if (picture.at(x, y) != kWhite) continue;
        ++white;
        shadowed += picture.at(x + kShadowOffset, y + kShadowOffset) !=
                    gradient[static_cast<std::size_t>(y + kShadowOffset)];
      }
    }
    EXPECT_GT(white, 100);
    EXPECT_GE(shadowed, white * 98 / 100);
    if (c.runs_off) {
      EXPECT_EQ(title.right, picture.width - 1) << "a long title is not wrapped or cut";
      EXPECT_LT(title.bottom, 60) << "on one line";
    } else {
      EXPECT_NEAR(shadow.right, title.right + kShadowOffset, 1);
      EXPECT_LT(title.right, picture.width / 2);
    }
  }
}

}  // namespace
}  // namespace driver
