/*
 * Turns a version record into a code: on NT, 3.50 gives 0, 3.51 gives 1.
 */
#include "helperlib/os_version.h"

namespace helperlib {

std::int32_t OSVersionCode(std::uint32_t platform_id, std::uint32_t major, std::uint32_t minor) {
  if (platform_id != kPlatformWindowsNt) return 0;
  if (major == 4) return 2;
  if (major == 3 && minor >= 51) return 1;
  return 0;
}

}  // namespace helperlib
