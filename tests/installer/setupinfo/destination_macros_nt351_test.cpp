// The destination macros on Windows NT 3.51, which has no Windows 95-style shell: the common
// files directory is never asked of the registry.

#include "installer/platform/windows_services.h"
#include "installer/setupinfo/destination_macros.h"
#include "tests/installer/setupinfo/destination_macros_fixture.h"

namespace setupinfo {
namespace {

TEST_F(DestinationMacrosTest, CommonFilesAreTheWindowsAndSystemDirectories) {
  // The value is set on purpose: an empty answer below then means that it was ignored, not that it
  // was missing.
  SetCommonFilesDirectory("D:\\Shared Files");
  int opened = 0;
  // Counts the key openings and passes them on to the real function, so a lookup would still work
  // and would show up in the count.
  platform::Replaced<&platform::WindowsServices::RegOpenKeyA> counting(
      [&](HKEY parent, LPCSTR path, PHKEY result) {
        ++opened;
        return ::RegOpenKeyA(parent, path, result);
      });
  EXPECT_EQ(CommonFilesDirectory(setup_.registry), "");
  EXPECT_EQ(
      ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry, "$(CommonFiles)"),
      "C:\\WINNT\\");
  EXPECT_EQ(ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry,
                                    "$(CommonFilesSys)Sub\\"),
            "C:\\WINNT\\SYSTEM32\\Sub\\");
  EXPECT_EQ(opened, 0);
}

TEST_F(DestinationMacrosTest, TheDataAccessDirectoryIsUnderTheWindowsDirectory) {
  // With no recorded path, the directory has to be chosen afresh. It comes from the Windows
  // directory although a common files directory is set.
  RemoveDataAccessKey();
  SetCommonFilesDirectory("D:\\Shared Files");
  EXPECT_EQ(
      ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry, "$(MSDAOPath)"),
      "C:\\WINNT\\MSAPPS\\DAO\\");
  // The choice is recorded with the library's file name added and with the terminating NUL.
  EXPECT_EQ(DataAccessLibrary(), std::string("C:\\WINNT\\MSAPPS\\DAO\\DAO3032.DLL") + '\0');
  EXPECT_TRUE(log_.Actions().empty());
}

}  // namespace
}  // namespace setupinfo
