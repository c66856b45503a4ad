#pragma once
// Which Windows NT generation a version record names, the answer of the OSVersion export.

#include <cstdint>

namespace helperlib {

// The platform identifier of a version record for Windows NT (VER_PLATFORM_WIN32_NT).
inline constexpr std::uint32_t kPlatformWindowsNt = 2;

// 2 for Windows NT 4.x, 1 for Windows NT 3.51 and later 3.x, 0 for everything else
// (Windows 95, Win32s, Windows NT 3.1 and 3.5, other NT major versions).
std::int32_t OSVersionCode(std::uint32_t platform_id, std::uint32_t major, std::uint32_t minor);

}  // namespace helperlib
