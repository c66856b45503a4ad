#pragma once
// The values that the main sequence creates and that live for the whole run.

#include <cstdint>
#include <string>

namespace driver {

struct DriverState {
  std::string document_directory;
  std::string program_group_name;
  bool group_made = false;
};

}  // namespace driver
