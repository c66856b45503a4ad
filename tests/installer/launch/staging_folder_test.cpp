#include "installer/launch/staging_folder.h"

#include <gtest/gtest.h>

namespace launch {
namespace {

TEST(IsStagingFolder, KnowsTheFolderByItsLastComponent) {
  for (const char* path : {"C:\\TEMP\\INSTMAIN.000", "c:/temp/instmain.999", "INSTMAIN.042",
                           "C:\\TEMP\\InstMain.007\\", "\\\\server\\share\\INSTMAIN.123"})
    EXPECT_TRUE(IsStagingFolder(path)) << path;
}

TEST(IsStagingFolder, RefusesEveryOtherName) {
  for (const char* path :
       {// not three digits
        "C:\\TEMP\\INSTMAIN.00", "C:\\TEMP\\INSTMAIN.0000", "C:\\TEMP\\INSTMAIN.00a",
        "C:\\TEMP\\INSTMAIN.", "C:\\TEMP\\INSTMAIN. 12",
        // not the stem
        "C:\\TEMP\\INSTMAIN000", "C:\\TEMP\\XINSTMAIN.000", "C:\\TEMP\\INSTLOG.000",
        // something inside or beside a staging folder
        "C:\\TEMP\\INSTMAIN.000\\INSTLOG.000", "C:\\TEMP\\INSTMAIN.000\\INSTLOG.000.BAK",
        "C:\\TEMP\\INSTMAIN.000.BAK",
        // no name at all
        "", "\\", "C:\\TEMP\\"})
    EXPECT_FALSE(IsStagingFolder(path)) << path;
}

}  // namespace
}  // namespace launch
