// The installer's error for a Windows service's failure: its text reads as the installer's
// messages have always read, and the service's code stays with it.
#include "installer/platform/setup_error.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(WindowsFailureTest, NamesTheCodeWithinTheSentenceAndKeepsIt) {
  struct Case {
    std::string what;
    std::string rest;
    std::string description;
  };
  const Case cases[] = {
      {"The file 'A.INI' cannot be opened", ".",
       "The file 'A.INI' cannot be opened (Windows error 5)."},
      {"The library cannot be loaded", ", so nothing can be called.",
       "The library cannot be loaded (Windows error 5), so nothing can be called."},
  };
  for (const Case& c : cases) {
    SetupError failure = WindowsFailure(kErrorPermissionDenied, c.what, 5, c.rest);
    EXPECT_EQ(failure.description(), c.description);
    EXPECT_EQ(failure.number(), kErrorPermissionDenied);
    EXPECT_EQ(failure.windows_error(), 5u);
  }
  EXPECT_EQ(WindowsFailure(kErrorInternal, "It failed", 4294967295u).description(),
            "It failed (Windows error 4294967295).");
  EXPECT_EQ(SetupError(kErrorOverflow, "Overflow").windows_error(), 0u)
      << "no Windows service reported this one";
}

}  // namespace
}  // namespace platform
