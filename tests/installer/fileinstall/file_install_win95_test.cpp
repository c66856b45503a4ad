// The copy engine on Windows 95: the library meant for Windows NT only is left out, and the
// version installer is handed short names, the file then taking its long name.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "installer/platform/windows_services.h"
#include "installer/session/messages.h"
#include "tests/installer/fileinstall/file_install_fixture.h"

namespace fileinstall {
namespace {

using platform::LogActionState;
using testing_support::FileExists;
using testing_support::ReadFileBytes;

using Windows95CopyTest = FileInstallTest;

TEST_F(Windows95CopyTest, TheLibraryForWindowsNTIsNotCopied) {
  WriteSource("Ctl3d32.Dll", "for Windows NT");
  WriteSource("OTHER.DLL", "other");
  // The last field of each line is the file's size: 100 for the library, 50 for the other file.
  // The library's line also asks for self-registration, which has to be dropped along with the
  // file.
  WriteFilesSection({"1,,Ctl3d32.Dll,Ctl3d32.Dll,$(AppPath),$(DLLSelfRegister),,1/1/97,100",
                     "1,,OTHER.DLL,OTHER.DLL,$(AppPath),,,1/1/97,50"});
  setup_.disk.total_copy_size = 150;
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Install(), std::nullopt);

  EXPECT_FALSE(FileExists(destination_ / "Ctl3d32.Dll"));
  EXPECT_EQ(ReadFileBytes(destination_ / "OTHER.DLL"), "other");
  std::vector<platform::LogAction> actions = FileActions();
  // Both lines are logged in section order, the one left out as aborted. The count is asserted
  // because the next lines index the vector.
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].data, Quoted(destination_ / "Ctl3d32.Dll"));
  EXPECT_EQ(actions[0].state, LogActionState::kAborted);
  EXPECT_EQ(actions[1].state, LogActionState::kCommitted);
  EXPECT_EQ(LogNotes(),
            (std::vector<std::string>{session::LoadMessage(2208, {{"|1", "Ctl3d32.Dll"}})}));
  EXPECT_TRUE(setup_.registration.deferred.empty());
  // The file left out still counts towards progress: 100 + 50 = 150, the total set above.
  EXPECT_EQ(setup_.files.copied_size, 150);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Windows95CopyTest, ALongNameIsHandedOverShortAndGivenBackAfterwards) {
  const std::string long_name = "Quillora Document Library.dat";
  WriteSource(long_name, "library");
  WriteFilesSection({"1,,\"" + long_name + "\",\"" + long_name + "\",$(AppPath),,,1/1/97,7"});
  std::vector<std::string> handed;
  // The names are copied into strings during the call, and the call then goes on to the original
  // so that a file really is installed. Each call overwrites the names, so the last one is
  // checked.
  platform::Replaced<&platform::WindowsServices::VerInstallFileA> installer(
      [&](DWORD flags, LPSTR source, LPSTR destination, LPSTR source_directory,
          LPSTR destination_directory, LPSTR current, LPSTR temporary, PUINT size) {
        handed = {source, destination};
        return installer.original()(flags, source, destination, source_directory,
                                    destination_directory, current, temporary, size);
      });
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Install(), std::nullopt);

  // If the version installer was never called, the loop below would have nothing to check and
  // would pass.
  ASSERT_EQ(handed.size(), 2u);
  for (const std::string& name : handed) {
    // An 8.3 name has at most 8 + 1 + 3 = 12 characters; the long name has 29.
    EXPECT_LE(name.size(), 12u) << name;
    EXPECT_EQ(name.find(' '), std::string::npos) << name;
  }
  EXPECT_EQ(ReadFileBytes(destination_ / long_name), "library");
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((destination_ / "*.dat").c_str(), &entry);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::string(entry.cFileName), long_name);
  // A second match would mean that a .dat file was left behind under another name.
  EXPECT_FALSE(FindNextFileA(find, &entry)) << entry.cFileName;
  FindClose(find);
  EXPECT_EQ(FileActions()[0].state, LogActionState::kCommitted);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Windows95CopyTest, AShortNameThatCannotBeHadEndsTheInstallation) {
  WriteSource("FILE.TXT", "text");
  WriteFilesSection({"1,,FILE.TXT,FILE.TXT,$(AppPath),,,1/1/97,4"});
  // Fails as the Windows call does, returning 0 with an error code set.
  platform::Replaced<&platform::WindowsServices::GetShortPathNameA> short_names(
      [](LPCSTR, LPSTR, DWORD) -> DWORD {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
      });
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Install(), session::kExitFailure);

  ASSERT_FALSE(boxes.shown().empty());
  const testing_support::ShownMessageBox& box = boxes.shown()[0];
  // Only the end of the text is compared, so the wording before the blank line may vary.
  EXPECT_TRUE(box.text.ends_with("\n\n" + session::LoadMessage(507))) << box.text;
  EXPECT_EQ(box.flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(box.title, setup_.session.setup_title);
  EXPECT_EQ(FileActions()[0].state, LogActionState::kAborted);
}

}  // namespace
}  // namespace fileinstall
