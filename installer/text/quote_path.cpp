/*
 * Scans the path for a blank or comma and adds quotes only then.
 */
#include "installer/text/quote_path.h"

namespace text {

std::string QuotePathIfNeeded(const std::string& path) {
  if (path.find_first_of(" ,") == std::string::npos) return path;
  return "\"" + path + "\"";
}

}  // namespace text
