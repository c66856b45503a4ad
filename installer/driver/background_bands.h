#pragma once
// The background's blue gradient as plain values: the bands the background form paints.

#include <vector>

namespace driver {

// One band of the gradient, in pixels of the form's interior: a filled box from (-1, top) to
// (right, bottom), both corners included, in pure blue of this level (0 to 255).
struct GradientBand {
  int top;
  int bottom;
  int right;
  int blue;
};

// The bands of an interior of this size: every second row starts a band three rows high, so
// that each overlaps the next, from full blue at the top down to black at the bottom. None
// for an interior of no height, whose blue would fall by an endless step.
std::vector<GradientBand> GradientBands(int width, int height);

}  // namespace driver
