// Built once per Windows version of the test bed; EXPECTED_OS_VERSION is that version's answer.
#include <gtest/gtest.h>

#include "tests/helperlib/insthelp_loader.h"

namespace testing_support {
namespace {

TEST(OSVersionExportTest, AnswersForTheReportedWindowsVersion) {
  InsthelpLibrary library;
  EXPECT_EQ(library.Export<NoArgumentExport>("OSVersion")(), EXPECTED_OS_VERSION);
}

}  // namespace
}  // namespace testing_support
