/*
 * Checks OSVersionCode against a table of platform ids and version numbers, each row carrying the
 * code it must return. Every row runs as a test of its own, so a wrong answer for one system does
 * not hide the others.
 */
#include "helperlib/os_version.h"

#include <gtest/gtest.h>

#include <ostream>

namespace helperlib {
namespace {

// Same numbers as VER_PLATFORM_WIN32s and VER_PLATFORM_WIN32_WINDOWS in the Windows headers.
constexpr std::uint32_t kWin32s = 0;
constexpr std::uint32_t kWindows9x = 1;

struct VersionCase {
  // Ends the test's name, so it must be unique in the table and hold only letters, digits or
  // underscores: "WindowsNt351", not "3.51".
  const char* system;
  std::uint32_t platform_id;
  std::uint32_t major;
  // Two-digit form: 3.1 is written 10, which keeps it below 51.
  std::uint32_t minor;
  std::int32_t code;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in VersionCase's namespace.
// A failing Windows 95 row prints as "Windows95 (platform 1, 4.0)".
void PrintTo(const VersionCase& c, std::ostream* out) {
  *out << c.system << " (platform " << c.platform_id << ", " << c.major << "." << c.minor << ")";
}

class OSVersionCodeTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(OSVersionCodeTest, NamesTheWindowsNtGeneration) {
  const VersionCase& c = GetParam();
  EXPECT_EQ(OSVersionCode(c.platform_id, c.major, c.minor), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OSVersionCodeTest,
    ::testing::Values(
        // Windows NT 4.x, whatever the minor version.
        VersionCase{"WindowsNt40", kPlatformWindowsNt, 4, 0, 2},
        VersionCase{"WindowsNt410", kPlatformWindowsNt, 4, 10, 2},
        VersionCase{"WindowsNt490", kPlatformWindowsNt, 4, 90, 2},
        // Windows NT 3.51 and any later 3.x; 3.1 and 3.5 are too old.
        VersionCase{"WindowsNt351", kPlatformWindowsNt, 3, 51, 1},
        VersionCase{"WindowsNt399", kPlatformWindowsNt, 3, 99, 1},
        VersionCase{"WindowsNt350", kPlatformWindowsNt, 3, 50, 0},
        VersionCase{"WindowsNt31", kPlatformWindowsNt, 3, 10, 0},
        // Other Windows NT major versions.
        VersionCase{"WindowsNt50", kPlatformWindowsNt, 5, 0, 0},
        VersionCase{"WindowsNt251", kPlatformWindowsNt, 2, 51, 0},
        VersionCase{"WindowsNt00", kPlatformWindowsNt, 0, 0, 0},
        // Not Windows NT at all, even with an NT-like version number.
        VersionCase{"Windows95", kWindows9x, 4, 0, 0},
        VersionCase{"Windows98", kWindows9x, 4, 10, 0},
        VersionCase{"Windows9x351", kWindows9x, 3, 51, 0},
        VersionCase{"Win32s351", kWin32s, 3, 51, 0}, VersionCase{"Win32s40", kWin32s, 4, 0, 0},
        VersionCase{"UnknownPlatform", 7, 4, 0, 0}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return info.param.system; });

}  // namespace
}  // namespace helperlib
