#include "helperlib/window_title.h"

namespace helperlib {

bool WindowTitleMatches(std::string_view read_title, std::string_view wanted) {
  return read_title.size() <= kLongestComparedTitle && read_title == wanted;
}

}  // namespace helperlib
