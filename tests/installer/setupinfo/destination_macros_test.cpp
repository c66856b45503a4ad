// The destination macros on Windows NT 4.0 with its shell, against Wine's real registry.

#include "installer/setupinfo/destination_macros.h"

#include <map>
#include <vector>

#include "installer/platform/windows_services.h"
#include "tests/installer/setupinfo/destination_macros_fixture.h"

namespace setupinfo {
namespace {

using registry_testing::KeyHandleTracker;

TEST_F(DestinationMacrosTest, EveryMacroAndTextOnThisMachine) {
  // The registry entries point to D: and E:, while the setup's own directories are on C:, so each
  // result shows where it came from.
  SetCommonFilesDirectory("D:\\Shared Files");
  SetDataAccessLibrary("E:\\Data Access\\DAO3032.DLL");
  // Watches the registry keys opened during the cases, so that the check at the end can find a
  // handle left open.
  KeyHandleTracker tracker;
  struct Case {
    const char* text;
    const char* directory;
  };
  // Two results need more than text replacement. "$(ProgramFiles)" becomes the root of the first
  // fixed disk, and "$(MSDAOPath)" is the recorded library path without its file name: "E:\Data
  // Access\DAO3032.DLL" gives "E:\Data Access\".
  for (const Case& c : std::vector<Case>{
           {"$(AppPath)", "C:\\Quillora\\"},
           {"$(appPATH)\\Help\\", "C:\\Quillora\\Help\\"},
           {"Help\\", "C:\\Quillora\\Help\\"},
           {"x", "C:\\Quillora\\x"},
           {"$(WinPath)", "C:\\WINNT\\"},
           {"$(WinPath)Fonts\\", "C:\\WINNT\\Fonts\\"},
           {"$(WinSysPath)", "C:\\WINNT\\SYSTEM32\\"},
           {"$(WinSysPathSysFile)\\", "C:\\WINNT\\SYSTEM32\\"},
           {"$(ProgramFiles)", "C:\\"},
           {"$(ProgramFiles)\\Tools\\", "C:\\Tools\\"},
           {"$(CommonFiles)", "D:\\Shared Files\\"},
           {"$(CommonFilesSys)\\Sub\\", "D:\\Shared Files\\System\\Sub\\"},
           {"$(MSDAOPath)", "E:\\Data Access\\"},
           {"$(Other)\\x", "C:\\Quillora\\$(Other)\\x"},
           {"C:\\Fixed\\", "C:\\Fixed\\"},
           {"\\\\server\\share\\", "\\\\server\\share\\"},
       })
    EXPECT_EQ(ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry, c.text),
              c.directory)
        << c.text;
  EXPECT_EQ(DataAccessLibrary(), std::string("E:\\Data Access\\DAO3032.DLL") + '\0')
      << "a data-access path that is there stays as it was";
  EXPECT_TRUE(tracker.StillOpen().empty());
  EXPECT_TRUE(log_.Actions().empty());
}

TEST_F(DestinationMacrosTest, TheApplicationPathWithoutADestinationIsAQuestionMark) {
  // With no destination chosen yet, "?" takes the place of the directory and is then treated like
  // any replacement, with a backslash added and the rest of the text joined on.
  setup_.setup_info.destination_directory.clear();
  EXPECT_EQ(
      ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry, "$(AppPath)"),
      "?\\");
  EXPECT_EQ(ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry,
                                    "$(AppPath)\\Help\\"),
            "?\\Help\\");
}

TEST_F(DestinationMacrosTest, CommonFilesFallBackWhenTheRegistryNamesNone) {
  RemoveCommonFilesDirectory();
  // The lookup itself reports the missing value as an empty text; the fallback is made when the
  // macro is resolved.
  EXPECT_EQ(CommonFilesDirectory(setup_.registry), "");
  EXPECT_EQ(
      ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry, "$(CommonFiles)"),
      "C:\\WINNT\\");
  // The fallback here is the system directory itself, not a "System" directory below the Windows
  // directory.
  EXPECT_EQ(ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry,
                                    "$(CommonFilesSys)"),
            "C:\\WINNT\\SYSTEM32\\");
}

TEST_F(DestinationMacrosTest, TheFirstFixedDiskInDriveOrder) {
  EXPECT_EQ(FirstFixedDiskRoot(), "C:\\") << "the test machine's C: is its first fixed disk";
  // Drives A: and B: cannot be added to the test machine; their types come from here.
  struct Case {
    std::map<char, UINT> drives;  // any other letter has no drive
    const char* root;
  };
  // In the second case A:, C: and D: are passed over for their types and E: wins over F: by coming
  // first. The Z: case proves that the search runs to the last letter, and the last two that "C:\"
  // is the answer when no disk is fixed.
  for (const Case& c : std::vector<Case>{
           {{{'A', DRIVE_REMOVABLE}, {'B', DRIVE_REMOVABLE}, {'C', DRIVE_FIXED}}, "C:\\"},
           {{{'A', DRIVE_REMOVABLE},
             {'C', DRIVE_CDROM},
             {'D', DRIVE_REMOTE},
             {'E', DRIVE_FIXED},
             {'F', DRIVE_FIXED}},
            "E:\\"},
           {{{'Z', DRIVE_FIXED}}, "Z:\\"},
           {{{'A', DRIVE_REMOVABLE}, {'D', DRIVE_CDROM}}, "C:\\"},
           {{}, "C:\\"},
       }) {
    // Made anew for each case inside the loop, so the replacement ends before the next case brings
    // its own drives.
    platform::Replaced<&platform::WindowsServices::GetDriveTypeA> drive_type([&](LPCSTR root) {
      auto found = c.drives.find(root[0]);
      // A letter missing from the map answers as a drive that does not exist.
      return found == c.drives.end() ? UINT{DRIVE_NO_ROOT_DIR} : found->second;
    });
    EXPECT_EQ(FirstFixedDiskRoot(), c.root);
    // The macro has to follow the same search, so it is checked against the same root.
    EXPECT_EQ(ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry,
                                      "$(ProgramFiles)"),
              c.root);
  }
}

TEST_F(DestinationMacrosTest, TheDataAccessDirectoryIsChosenOnceAndRecordedUnlogged) {
  RemoveDataAccessKey();
  SetCommonFilesDirectory("D:\\Shared Files");
  KeyHandleTracker tracker;
  // The common files directory with "Microsoft Shared\DAO\" below it. The first call has to choose
  // this and write it to the registry, because the key was removed above.
  const std::string chosen = "D:\\Shared Files\\Microsoft Shared\\DAO\\";
  EXPECT_EQ(
      ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry, "$(MSDAOPath)"),
      chosen);
  EXPECT_EQ(DataAccessLibrary(), chosen + "DAO3032.DLL" + '\0');
  // The second time the key is there and gives the same directory.
  EXPECT_EQ(ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry,
                                    "$(MSDAOPath)\\Help\\"),
            chosen + "Help\\");
  EXPECT_EQ(DataAccessLibrary(), chosen + "DAO3032.DLL" + '\0');
  // The registry write leaves no action in the install log.
  EXPECT_TRUE(log_.Actions().empty());
  EXPECT_TRUE(tracker.StillOpen().empty());
}

TEST_F(DestinationMacrosTest, WithoutCommonFilesTheDataAccessDirectoryIsUnderWindows) {
  RemoveDataAccessKey();
  RemoveCommonFilesDirectory();
  // Falls back to the Windows directory but keeps the "Microsoft Shared" part, unlike Windows NT
  // 3.51, where the directory is "MSAPPS\DAO\".
  EXPECT_EQ(DataAccessDirectory(setup_.session, setup_.setup_info, setup_.registry),
            "C:\\WINNT\\Microsoft Shared\\DAO\\");
}

TEST_F(DestinationMacrosTest, AFailedRecordIsShownAndTheDirectoryStands) {
  RemoveDataAccessKey();
  SetCommonFilesDirectory("D:\\Shared Files");
  // Refusing to create the key makes the recording fail after the directory has been chosen.
  platform::Replaced<&platform::WindowsServices::RegCreateKeyA> denied(
      [](HKEY, LPCSTR, PHKEY) -> LONG { return ERROR_ACCESS_DENIED; });
  testing_support::ScriptedMessageBoxes boxes;
  // The failure costs a message and nothing more: the caller still gets the directory.
  EXPECT_EQ(
      ResolveDestinationMacro(setup_.session, setup_.setup_info, setup_.registry, "$(MSDAOPath)"),
      "D:\\Shared Files\\Microsoft Shared\\DAO\\");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, kUpdateFailed);
  // The mask keeps the bits for buttons, icon and default button and drops the higher ones, such
  // as modality, which this test leaves open.
  EXPECT_EQ(boxes.shown()[0].flags & 0xFFF, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  // Nothing was recorded, so a later lookup would have to choose again.
  EXPECT_EQ(DataAccessLibrary(), "");
}

}  // namespace
}  // namespace setupinfo
