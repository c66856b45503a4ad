#pragma once
// Reading numbers from text, the way the installer reads them everywhere: setup information
// lines, registry values, profile files.

#include <cstdint>
#include <string>

namespace text {

// The number a text begins with, the way the installer reads numbers everywhere: blanks, tabs
// and line feeds are skipped wherever they stand, then an optional sign, digits and one
// decimal point are read up to the first other character. A text that does not begin with a
// number gives 0; so does a sign or a point alone.
double NumericValue(const std::string& text);

// The value rounded to the nearest integer (halves to the even one). A result outside the
// type is a run-time failure (SetupError platform::kErrorOverflow).
std::int16_t RoundToInt16(double value);
std::int32_t RoundToInt32(double value);

}  // namespace text
