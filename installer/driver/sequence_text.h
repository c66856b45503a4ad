#pragma once
// Texts that the main sequence computes.

#include <string>
#include <vector>

namespace driver {

// The group file name: the text up to and including its first "." followed by "GRP", or just
// "GRP" when it has no ".".
std::string GroupFileName(const std::string& exe_or_title);

// The group names in a buffer of names each ended by a carriage return and a line feed;
// whatever follows the last carriage return is not a name.
std::vector<std::string> SplitGroupList(std::string buffer);

}  // namespace driver
