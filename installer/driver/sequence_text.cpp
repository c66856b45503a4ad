#include "installer/driver/sequence_text.h"

#include <algorithm>
#include <cctype>

namespace driver {

std::string GroupFileName(const std::string& exe_or_title) {
  std::size_t dot = exe_or_title.find('.');
  if (dot == std::string::npos) return "GRP";
  return exe_or_title.substr(0, dot + 1) + "GRP";
}

std::vector<std::string> SplitGroupList(std::string buffer) {
  std::vector<std::string> names;
  for (std::size_t cr; (cr = buffer.find('\r')) != std::string::npos;) {
    names.push_back(buffer.substr(0, cr));
    // For "AB\r\nC" cr is 2, so four characters go and "C" is left.
    buffer.erase(0, std::min(cr + 2, buffer.size()));
  }
  return names;
}

}  // namespace driver
