// The main sequence from its start to QuitSetup, with its failure handler.

#include "tests/installer/driver/main_sequence_fixture.h"

#include <gmock/gmock.h>

#include "installer/platform/setup_error.h"
#include "installer/platform/install_log_writer.h"
#include "installer/platform/setup_toolkit.h"

namespace driver {
namespace {

using ::testing::HasSubstr;

TEST_F(MainSequenceTest, GoodSetupListRunsToTheSuccessfulEnd) {
  WriteSetupList(kGoodSetupList);
  testing_support::ScriptedMessageBoxes boxes;
  EXPECT_EQ(Run(), 6u);
  EXPECT_EQ(last_setup_title_, "Quillora Rirovoz Setup");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Quillora Rirovoz Setup was completed successfully.");
  EXPECT_TRUE(started_.empty());
  // Logging was enabled on the temporary log, moved with it to the destination and stopped at
  // the end.
  EXPECT_FALSE(testing_support::FileExists(log_path_));
  std::string log = testing_support::ReadFileBytes("C:\\Program Files\\Quillora\\UNINST.LOG");
  EXPECT_THAT(log, HasSubstr("ENABLE\t" + log_path_));
  EXPECT_THAT(log, HasSubstr("DISABLE"));
}

TEST_F(MainSequenceTest, MissingTitleShowsMessage506AndFails) {
  WriteSetupList("[Setup]\r\nAppExe=QUILLORA.EXE\r\n");
  testing_support::ScriptedMessageBoxes boxes;
  EXPECT_EQ(Run(), 5u);
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[0].text, "The SETUP.LST file is corrupt or could not be found.");
  EXPECT_EQ(boxes.shown()[0].title, "Setup Message");
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_EQ(boxes.shown()[1].text, " Setup was not completed successfully.");
  EXPECT_EQ(last_setup_title_, " Setup");
  // The command line was read before SETUP.LST: the removal program undoes what there is.
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_THAT(started_[0], HasSubstr(" -e 1 -f -w "));
}

TEST_F(MainSequenceTest, MissingSetupListIsTheSameFailure) {
  testing_support::ScriptedMessageBoxes boxes;
  EXPECT_EQ(Run(), 5u);
  ASSERT_FALSE(boxes.shown().empty());
  EXPECT_EQ(boxes.shown()[0].text, "The SETUP.LST file is corrupt or could not be found.");
}

TEST_F(MainSequenceTest, RetryAfterAFailureCarriesTheStepOutAgain) {
  WriteSetupList(kGoodSetupList);
  // The first read of AppExe fails; the user answers Retry and the step reads it again.
  int app_exe_reads = 0;
  platform::Replaced<&platform::WindowsServices::GetPrivateProfileStringA> reader(
      [&](LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size, LPCSTR file) {
        if (lstrcmpiA(key, "AppExe") == 0 && ++app_exe_reads == 1)
          throw platform::SetupError(platform::kErrorPermissionDenied, "Permission denied");
        return ::GetPrivateProfileStringA(section, key, fallback, buffer, size, file);
      });
  testing_support::ScriptedMessageBoxes boxes({IDRETRY});
  EXPECT_EQ(Run(), 6u);
  EXPECT_EQ(app_exe_reads, 2);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "Permission denied\n\nAn unexpected setup error has occurred!");
  EXPECT_EQ(boxes.shown()[0].title, "Quillora Rirovoz Setup");
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
}

TEST_F(MainSequenceTest, CancelAfterAFailureAborts) {
  WriteSetupList(kGoodSetupList);
  platform::Replaced<&platform::SetupToolkit::EnableLogging> failing_enable(
      [](const std::string&) -> long { throw platform::SetupError(platform::kErrorInternal, "no log"); });
  testing_support::ScriptedMessageBoxes boxes({IDCANCEL, IDYES});
  EXPECT_EQ(Run(), 4u);
  ASSERT_GE(boxes.shown().size(), 2u);
  EXPECT_THAT(boxes.shown()[0].text, HasSubstr("no log"));
  EXPECT_THAT(boxes.shown()[1].text, HasSubstr("Quit the setup of this product?"));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_THAT(started_[0], HasSubstr(" -e 2 -f -w "));
}

TEST_F(MainSequenceTest, DecliningToAbortCarriesTheFailedStepOutAgain) {
  WriteSetupList(kGoodSetupList);
  int enables = 0;
  platform::Replaced<&platform::SetupToolkit::EnableLogging> enable_fails_once(
      [&](const std::string& path) -> long {
        if (++enables == 1) throw platform::SetupError(platform::kErrorInternal, "no log");
        return platform::ProcessInstallLog().Enable(path);
      });
  testing_support::ScriptedMessageBoxes boxes({IDCANCEL, IDNO});
  EXPECT_EQ(Run(), 6u);
  EXPECT_EQ(enables, 3) << "the failed one, the repeated one, the placed log's";
  EXPECT_TRUE(started_.empty());
}

TEST_F(MainSequenceTest, MissingCommandLineFileEndsWithItsMessage) {
  WriteSetupList(kGoodSetupList);
  DeleteFileA(log_path_.c_str());
  DeleteFileA(removal_path_.c_str());
  testing_support::ScriptedMessageBoxes boxes;
  EXPECT_EQ(Run(), 5u);
  // Both files are missing: only the first check's message is shown, then the closing one.
  ASSERT_GE(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text,
            "Application removal logfile '" + log_path_ + "' not found.  Unable to continue.");
  EXPECT_EQ(boxes.shown()[1].text, " Setup was not completed successfully.");
}

}  // namespace
}  // namespace driver
