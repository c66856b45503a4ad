// The main sequence from its start to QuitSetup, with its failure handler.

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>

#include "installer/platform/forms.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/install_log_writer.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "tests/installer/driver/main_sequence_fixture.h"
#include "tests/support/recording_server.h"

namespace driver {
namespace {

using ::testing::HasSubstr;

// The run gets no scripted box answers, because a good list asks no question: the one box is the
// closing message. Exit code 6 is kExitSuccess, the ending after which no removal program is
// started.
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
  // No dialog changes the destination, so it stays the list's DefaultDir. The ENABLE line still
  // names the temporary path, since it was written before the log moved.
  std::string log = testing_support::ReadFileBytes("C:\\Program Files\\Quillora\\UNINST.LOG");
  EXPECT_THAT(log, HasSubstr("ENABLE\t" + log_path_));
  EXPECT_THAT(log, HasSubstr("DISABLE"));
}

// Whatever is typed into the program group dialog is a group name where it reaches Program
// Manager: the common group an administrator's installation makes, and the icons in it.
TEST_F(MainSequenceTest, ATypedGroupNameReachesProgramManagerAsANameOnly) {
  platform::HelperLibrary helper;
  ASSERT_NE(helper.RunningAsAdministrator(), 0) << "the common group needs an administrator";
  WriteSetupList(kGoodSetupList);
  testing_support::RecordingServer server;
  testing_support::ScriptedForms person(
      {{"frmWelcome", "cmdOK"},
       {"frmOptions", "CmdContinue", {{"TxtInstallDir", kDestination}}},
       {"frmProgramGroup", "cmdContinue", {{"TxtGroupName", "x)][DeleteGroup(\"Accessories"}}}});
  testing_support::ScriptedMessageBoxes boxes;
  EXPECT_EQ(Run(), 6u);
  std::vector<std::string> commands;
  for (const std::string& record : server.Records())
    if (record.rfind("REQUEST ", 0) != 0) commands.push_back(record);
  EXPECT_EQ(commands, (std::vector<std::string>{
                          "[CreateGroup(\"x)][DeleteGroup('Accessories\",1)]",
                          "[AddItem(\"C:\\Program Files\\Quillora\\TRAUTMK.EXE\",\"Quillora "
                          "Rirovoz\")]",
                          "[AddItem(\"QUILLORA.EXE\",\"Personal Quillora Rirovoz\")]",
                      }));
  platform::InstallLogContents log = platform::ParseInstallLog(
      testing_support::ReadFileBytes("C:\\Program Files\\Quillora\\UNINST.LOG"));
  std::vector<std::string> groups;
  for (const platform::LogAction& action : log.actions)
    if (action.key.rfind("ProgMan", 0) == 0) groups.push_back(action.key + " " + action.data);
  EXPECT_EQ(groups, (std::vector<std::string>{
                        "ProgManGroup \"x)][DeleteGroup('Accessories\"",
                        "ProgManItem \"x)][DeleteGroup('Accessories\", \"Quillora Rirovoz\"",
                        "ProgManItem \"x)][DeleteGroup('Accessories\", \"Personal Quillora "
                        "Rirovoz\"",
                    }));
}

// Without a default directory the user is told so and chooses one in the path dialog. A new
// one is asked about there only, and the installation makes it, on record in the install log.
TEST_F(MainSequenceTest, WithoutADefaultDirectoryThePathDialogChoosesTheDestination) {
  WriteSetupList("[Setup]\r\nTitle=Quillora Rirovoz\r\nAppExe=QUILLORA.EXE\r\n");
  const std::string chosen = "C:\\Chosen Place\\";
  testing_support::ScriptedForms person({{"frmWelcome", "cmdOK"},
                                         {"frmPath", "cmdOK", {{"txtPath", chosen}}},
                                         {"frmOptions", "CmdContinue"},
                                         {"frmProgramGroup", "cmdContinue"}});
  testing_support::ScriptedMessageBoxes boxes({IDOK, IDYES});
  EXPECT_EQ(Run(), 6u);
  ASSERT_GE(boxes.shown().size(), 2u);
  EXPECT_THAT(boxes.shown()[0].text, HasSubstr("unable to determine a valid default destination"));
  EXPECT_EQ(boxes.shown()[1].text, "The destination directory:\n\n" + chosen +
                                       "\n\ndoes not exist.  Do you want the directory to be "
                                       "created?");
  int questions = 0;
  for (const testing_support::ShownMessageBox& box : boxes.shown())
    questions += box.text.find("Do you want the directory to be created?") != std::string::npos;
  EXPECT_EQ(questions, 1);
  platform::InstallLogContents log =
      platform::ParseInstallLog(testing_support::ReadFileBytes(chosen + "UNINST.LOG"));
  std::vector<std::string> made;
  for (const platform::LogAction& action : log.actions)
    if (action.key == "CreateDir") made.push_back(action.data);
  // The options dialog shows the destination in capitals, and Continue takes it so. The
  // product's settings make the document directory and its input directory after it.
  EXPECT_EQ(made, (std::vector<std::string>{"\"C:\\CHOSEN PLACE\"", "\"C:\\TRDOCS\"",
                                            "\"C:\\TRDOCS\\ORIGINAL\""}));
}

// The person of the fixture, who also notes what the options and disk-space dialogs showed
// each time they came up.
class WatchingPerson : public testing_support::ScriptedForms {
 public:
  using ScriptedForms::ScriptedForms;
  bool ActOn(forms::Form& form) override {
    if (form.name() == "frmOptions") {
      std::vector<std::string> values;
      for (const char* control : {"CheckFull", "CheckPersonal", "CheckRivuVur", "TxtInstallDir"})
        values.push_back(form.ControlValue(control));
      options_seen.push_back(values);
    } else if (form.name() == "frmDskSpace") {
      std::vector<std::string> drives;
      try {
        for (int row = 1;; ++row)
          drives.push_back(form.ControlValue("lblDisk(" + std::to_string(row) + ")"));
      } catch (const platform::SetupError&) {
        // past the last row
      }
      drives_seen.push_back(drives);
    }
    return ScriptedForms::ActOn(form);
  }

  std::vector<std::vector<std::string>> options_seen;  // the components and the destination
  std::vector<std::vector<std::string>> drives_seen;   // the rows' drives
};

// A destination on a drive too small for the product: Change Drive goes back to the options,
// which come again with every component checked and the destination the user had typed; at the
// dialog's second showing Exit is declined and Install Now goes on to the copy, which meets the
// full disk and is answered.
TEST_F(MainSequenceTest, ChangeDriveGoesBackToTheOptionsAndInstallNowGoesOnToTheFullDisk) {
  if (!testing_support::FullDiskSkipReason().empty())
    GTEST_SKIP() << testing_support::FullDiskSkipReason();
  std::optional<std::string> root = testing_support::ExtraDriveRoot('x');
  ASSERT_TRUE(root);
  const std::string destination = *root + "QUILLORA\\";
  constexpr int kProductSize = 1024 * 1024;  // twice the full drive
  WriteSetupList(std::string(kGoodSetupList) +
                 "[Files]\r\nFile1=1,,BIG.DAT,BIG.DAT,$(AppPath),,,1/1/97," +
                 std::to_string(kProductSize) + "\r\n");
  testing_support::WriteFileBytes(machine_ / "BIG.DAT", std::string(kProductSize, 'b'));
  WatchingPerson person({
      {"frmWelcome", "cmdOK"},
      {"frmOptions", "CmdContinue", {{"CheckFull", "0"}, {"TxtInstallDir", destination}}},
      {"frmProgramGroup", "cmdContinue"},
      {"frmDskSpace", "cmdChgDrv"},
      {"frmOptions", "CmdContinue"},
      {"frmProgramGroup", "cmdContinue"},
      {"frmDskSpace", "cmdExit"},
      {"frmDskSpace", "cmdInstall"},
  });
  // Yes to making the destination typed; No to leaving; Ignore to the copy error and Yes to
  // leaving the file out.
  testing_support::ScriptedMessageBoxes boxes({IDYES, IDNO, IDIGNORE, IDYES});

  EXPECT_EQ(Run(), 6u);

  ASSERT_EQ(person.options_seen.size(), 2u);
  EXPECT_EQ(person.options_seen[1], (std::vector<std::string>{"1", "1", "1", "X:\\QUILLORA"}));
  ASSERT_EQ(person.drives_seen.size(), 3u);
  for (const std::vector<std::string>& drives : person.drives_seen)
    EXPECT_NE(std::find(drives.begin(), drives.end(), "X:"), drives.end());
  ASSERT_EQ(boxes.shown().size(), 5u);
  EXPECT_THAT(boxes.shown()[0].text, HasSubstr(destination));
  EXPECT_EQ(boxes.shown()[1].text, "Are you sure you want to Exit?");
  EXPECT_EQ(boxes.shown()[2].text, destination + "BIG.DAT\n\nOut of space on destination drive X:");
  EXPECT_THAT(boxes.shown()[3].text, HasSubstr("If you ignore a copy error"));
  EXPECT_EQ(boxes.shown()[4].text, "Quillora Rirovoz Setup was completed successfully.");
  EXPECT_FALSE(testing_support::FileExists(destination + "BIG.DAT"));
  EXPECT_TRUE(testing_support::FileExists(destination + "UNINST.LOG"));
  EXPECT_TRUE(started_.empty());
}

// With no Title the product name stays empty, which is why the closing text and the setup title
// begin with a blank. The three boxes are the failure itself, the closing message and the notice
// that the removal program will start.
TEST_F(MainSequenceTest, MissingTitleShowsMessage506AndFails) {
  WriteSetupList("[Setup]\r\nAppExe=QUILLORA.EXE\r\n");
  testing_support::ScriptedMessageBoxes boxes;
  EXPECT_EQ(Run(), 5u);
  ASSERT_EQ(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[0].text, "The SETUP.LST file is corrupt or could not be found.");
  EXPECT_EQ(boxes.shown()[0].title, "Setup Message");
  // The mask keeps the button and icon bits and drops the default-button and modality bits.
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_EQ(boxes.shown()[1].text, " Setup was not completed successfully.");
  EXPECT_EQ(last_setup_title_, " Setup");
  // The command line was read before SETUP.LST: the removal program undoes what there is.
  ASSERT_EQ(started_.size(), 1u);
  // Exit code 5 gives removal level 1. The process id after -w differs from run to run, so the
  // match stops before it.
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
        // The key test comes first in the condition, so the counter moves only for AppExe: read 1
        // throws, read 2 goes to the real profile function.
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
  // IDCANCEL answers the failure box and IDYES the question QuitSetup then asks for an abort. With
  // IDNO there, QuitSetup would return and the step would run again.
  testing_support::ScriptedMessageBoxes boxes({IDCANCEL, IDYES});
  EXPECT_EQ(Run(), 4u);
  ASSERT_GE(boxes.shown().size(), 2u);
  EXPECT_THAT(boxes.shown()[0].text, HasSubstr("no log"));
  EXPECT_THAT(boxes.shown()[1].text, HasSubstr("Quit the setup of this product?"));
  // The removal program is started although logging never began, because its path and the log's
  // come from the command line. Exit code 4 gives level 2.
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_THAT(started_[0], HasSubstr(" -e 2 -f -w "));
}

TEST_F(MainSequenceTest, DecliningToAbortCarriesTheFailedStepOutAgain) {
  WriteSetupList(kGoodSetupList);
  int enables = 0;
  platform::Replaced<&platform::SetupToolkit::EnableLogging> enable_fails_once(
      [&](const std::string& path) -> long {
        // Only call 1 fails. Later calls reach the real process log, so the rest of the run can
        // move it and write to it.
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
  // The list is good, yet the product name is missing from the closing text: the command line's
  // files are checked before Title is read.
  EXPECT_EQ(boxes.shown()[1].text, " Setup was not completed successfully.");
}

TEST_F(MainSequenceTest, RetryAfterALineCannotBeReadRedoesNoFileAlreadyInstalled) {
  WriteSetupList(std::string(kGoodSetupList) +
                 "[Files]\r\nFile1=1,,A.TXT,A.TXT,$(AppPath),,$(Shared),1/1/97,1\r\n"
                 "[RivuVur]\r\nFile1=1,,B.TXT,B.TXT,$(AppPath),,$(Shared),1/1/97,1\r\n"
                 "File2=1,,C.TXT,C.TXT,$(AppPath),,,1/1/97,1\r\n");
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
    testing_support::WriteFileBytes(machine_ / name, name);

  // The disk-space step reads the line; the copy step's first read of it fails.
  int reads = 0;
  platform::Replaced<&platform::WindowsServices::GetPrivateProfileStringA> reader(
      [&](LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size, LPCSTR file) {
        if (section && lstrcmpiA(section, "RivuVur") == 0 && lstrcmpiA(key, "File2") == 0 &&
            ++reads == 2)
          throw platform::SetupError(platform::kErrorPermissionDenied, "Permission denied");
        return reader.original()(section, key, fallback, buffer, size, file);
      });
  testing_support::ScriptedMessageBoxes boxes({IDRETRY});

  EXPECT_EQ(Run(), 6u);

  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, "Permission denied\n\nAn unexpected setup error has occurred!");
  const std::string app = "C:\\Program Files\\Quillora\\";
  for (const char* name : {"A.TXT", "B.TXT"}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0, KEY_READ,
                            &key),
              ERROR_SUCCESS);
    DWORD count = 0, size = sizeof count;
    LONG result = RegQueryValueExA(key, (app + name).c_str(), nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(&count), &size);
    RegCloseKey(key);
    EXPECT_EQ(result, ERROR_SUCCESS) << name;
    EXPECT_EQ(count, 1u) << name;
  }
  EXPECT_EQ(testing_support::ReadFileBytes(app + "C.TXT"), "C.TXT");
  platform::InstallLogContents log =
      platform::ParseInstallLog(testing_support::ReadFileBytes(app + "UNINST.LOG"));
  std::vector<std::string> files;
  for (const platform::LogAction& action : log.actions)
    if ((action.key == "SharedFile" || action.key == "PrivateFile") && action.data.find(app) == 1)
      files.push_back(action.data);
  // Each file once, the product's read-me program, and the placed log.
  EXPECT_EQ(files, (std::vector<std::string>{"\"" + app + "A.TXT\"", "\"" + app + "B.TXT\"",
                                             "\"" + app + "C.TXT\"", "\"" + app + "readme.exe\"",
                                             "\"" + app + "UNINST.LOG\""}));
}

TEST_F(MainSequenceTest, ASplitFileWithoutItsLastPieceStopsBeforeAnythingIsInstalled) {
  // As a packager may leave it: the closing piece forgotten after a good line.
  WriteSetupList(std::string(kGoodSetupList) +
                 "[Files]\r\nFile1=1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,1\r\n"
                 "File2=1,split,BIG.1,BIG.DAT,$(AppPath),,,1/1/97,2\r\n");
  // The sources A.TXT and BIG.1 are never written: the run has to end while the list is checked,
  // before it looks for a source file.
  testing_support::ScriptedMessageBoxes boxes;

  EXPECT_EQ(Run(), 5u);

  ASSERT_GE(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text, machine_ / "SETUP.LST" +
                                       "\n\nThe split file 'BIG.DAT' is unfinished: its last piece "
                                       "(a line whose split field is empty) is missing.\n\n"
                                       "Section:  Files");
  EXPECT_EQ(boxes.shown()[1].text, "Quillora Rirovoz Setup was not completed successfully.");
  EXPECT_FALSE(testing_support::FileExists("C:\\Program Files\\Quillora\\A.TXT"));
}

}  // namespace
}  // namespace driver
