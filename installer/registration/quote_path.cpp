/*
 * Adds quotes on demand: C:\My App gains them, C:\App and an empty path do not.
 */
#include "installer/registration/quote_path.h"

namespace registration {

std::string QuotePathIfNeeded(const std::string& path) {
  if (path.find_first_of(" ,") == std::string::npos) return path;
  return "\"" + path + "\"";
}

}  // namespace registration
