/*
 * Works out the gradient from the height alone: blue changes by -510/height every two rows, so
 * height 100 gives 51 bands, 255 down to 0.
 */
#include "installer/driver/background_bands.h"

#include <algorithm>
#include <cmath>

namespace driver {

std::vector<GradientBand> GradientBands(int width, int height) {
  std::vector<GradientBand> bands;
  if (height <= 0) return bands;
  double blue = 255.0;
  const double step = -510.0 / height;
  for (int y = 0; y <= height; y += 2) {
    int level = static_cast<int>(std::lround(blue));
    bands.push_back({y - 1, y + 2, width, std::clamp(level, 0, 255)});
    blue += step;
  }
  return bands;
}

}  // namespace driver
