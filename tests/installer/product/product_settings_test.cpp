// The product's settings: the automaker merge file for the Windows version, merged into the
// automaker settings file, and the document and automaker directories written and made, every
// change on record in the install log before it is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/platform/before_image.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/profile_entry.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/product/product.h"
#include "installer/session/install_log.h"
#include "tests/support/test_support.h"

namespace product {
namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// A source disk with both merge files and the read-me program, an empty destination and a
// Windows directory of its own, logging into a log of its own.
class ProductSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    for (const std::string& directory :
         {places_.source_directory, places_.source_directory + "Dir1",
          places_.source_directory + "Dir2", places_.destination_directory,
          places_.windows_directory})
      CreateDirectoryA(directory.c_str(), nullptr);
    WriteFileBytes(places_.source_directory + "Dir1\\trautomk.app",
                   "[Settings]\r\nTemplates=Templates\r\n[Automaker]\r\nShell=ProgMan\r\n");
    WriteFileBytes(places_.source_directory + "Dir2\\trautomk.app",
                   "[Settings]\r\nTemplates=Templates\r\n[Automaker]\r\nShell=Explorer\r\n");
    WriteFileBytes(places_.source_directory + "readme.exe", "read me");
    session::EnableInstallLog(setup_.session, log_);
  }
  void TearDown() override { session::DisableInstallLog(setup_.session); }

  std::optional<std::string> Automaker(const std::string& section, const std::string& key) {
    return platform::ProfileEntryValue(automaker_, section, key);
  }
  void Save() { SaveProductSettings(setup_.session, setup_.product, places_, documents_); }
  // The keys and data of the log's actions, each committed.
  std::vector<std::string> Actions() {
    platform::InstallLogContents log = platform::ParseInstallLog(ReadFileBytes(log_));
    EXPECT_TRUE(log.sound()) << platform::DescribeProblems(log);
    std::vector<std::string> actions;
    for (const platform::LogAction& action : log.actions) {
      EXPECT_EQ(action.state, platform::LogActionState::kCommitted) << action.data;
      actions.push_back(action.key + " " + action.data);
    }
    return actions;
  }

  ::Setup setup_;
  testing_support::TempDirectory root_;
  SettingsPlaces places_{root_ / "Disk\\", root_ / "Dest\\", root_ / "Win\\"};
  std::string log_ = root_ / "INSTLOG.000";
  std::string automaker_ = places_.windows_directory + "TRAUTOMK.INI";
  std::string settings_ = places_.windows_directory + "TRMAKER.INI";
  std::string documents_ = root_ / "DOCS\\";
};

// Windows NT 3.51 (1) takes Dir1's merge file, any other version Dir2's; a settings file that
// is not there becomes the merge file, each entry on record first, the copy as a file the
// installer deletes again.
TEST_F(ProductSettingsTest, TheMergeFileOfTheWindowsVersionBecomesTheMissingSettingsFile) {
  for (auto [version, shell] : {std::pair{1, "ProgMan"}, std::pair{2, "Explorer"}}) {
    SCOPED_TRACE(version);
    DeleteFileA(automaker_.c_str());
    InstallAutomakerSettings(setup_.session, version, places_);
    EXPECT_EQ(ReadFileBytes(places_.destination_directory + "trautomk.app"),
              ReadFileBytes(places_.source_directory + (version == 1 ? "Dir1" : "Dir2") +
                            "\\trautomk.app"));
    EXPECT_EQ(ReadFileBytes(automaker_),
              ReadFileBytes(places_.destination_directory + "trautomk.app"));
    EXPECT_EQ(Automaker("Automaker", "Shell"), shell);
  }
  const std::string copy = places_.destination_directory + "trautomk.app";
  const std::string entry = "ProfileEntry \"" + automaker_ + "\", ";
  EXPECT_EQ(Actions(), (std::vector<std::string>{
                           "TemporaryFile \"" + copy + "\"",
                           entry + "\"Settings\", \"Templates\"",
                           entry + "\"Automaker\", \"Shell\"",
                           "TemporaryFile \"" + copy + "\"",
                           entry + "\"Settings\", \"Templates\"",
                           entry + "\"Automaker\", \"Shell\"",
                       }));
}

TEST_F(ProductSettingsTest, TheMergeKeepsTheValuesTheSettingsFileHas) {
  WriteFileBytes(automaker_, "[Settings]\r\nTemplates=Mine\r\n");
  InstallAutomakerSettings(setup_.session, 2, places_);
  EXPECT_EQ(Automaker("Settings", "Templates"), "Mine");
  EXPECT_EQ(Automaker("Automaker", "Shell"), "Explorer");
  std::vector<std::string> actions = Actions();
  ASSERT_EQ(actions.size(), 2u) << "the copy and the one entry added";
  EXPECT_EQ(actions[1], "ProfileEntry \"" + automaker_ + "\", \"Automaker\", \"Shell\"");
}

// A copy that fails reaches the main sequence's failure handler, its action aborted.
TEST_F(ProductSettingsTest, AMissingSourceFileThrowsForTheFailureHandler) {
  DeleteFileA((places_.source_directory + "Dir2\\trautomk.app").c_str());
  EXPECT_THROW(InstallAutomakerSettings(setup_.session, 2, places_), platform::SetupError);
  DeleteFileA((places_.source_directory + "readme.exe").c_str());
  EXPECT_THROW(Save(), platform::SetupError);
  EXPECT_FALSE(session::IsWithinLogAction());
  EXPECT_FALSE(FileExists(automaker_));
  platform::InstallLogContents log = platform::ParseInstallLog(ReadFileBytes(log_));
  for (const platform::LogAction& action : log.actions) {
    if (action.key != "ProfileEntry") {
      EXPECT_EQ(action.state, platform::LogActionState::kAborted) << action.data;
    }
  }
}

// A copy that fails over a file that was there may have written part of it: its action stays
// committed, with the copy of the file that was there, for the removal program to put back.
TEST_F(ProductSettingsTest, AFailedCopyOverAFileThatWasThereStaysOnRecord) {
  WriteFileBytes(places_.destination_directory + "readme.exe", "the reader's own");
  DeleteFileA((places_.source_directory + "readme.exe").c_str());
  EXPECT_THROW(Save(), platform::SetupError);
  EXPECT_FALSE(session::IsWithinLogAction());
  platform::InstallLogContents log = platform::ParseInstallLog(ReadFileBytes(log_));
  const std::string readme = places_.destination_directory + "readme.exe";
  auto copy =
      std::find_if(log.actions.begin(), log.actions.end(), [&](const platform::LogAction& action) {
        return action.key == "PrivateFile" && action.data == "\"" + readme + "\"";
      });
  ASSERT_NE(copy, log.actions.end());
  EXPECT_EQ(copy->state, platform::LogActionState::kCommitted);
  ASSERT_FALSE(copy->before.empty());
  std::optional<platform::BeforeImage> image = platform::DecodeBeforeImage(copy->before.back());
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->existed);
  EXPECT_FALSE(image->backup.empty());
}

// Without directories of its own in TRAUTOMK.INI, the automaker takes the document directory:
// typed with a trailing backslash, it loses it for both entries (and for good), while
// TRMAKER.INI, written first, keeps the typed form. The rivu vur's automaker is written only
// when the companion was chosen.
TEST_F(ProductSettingsTest, TheDocumentDirectoryBecomesTheAutomakersDirectories) {
  for (bool rivuvur : {false, true}) {
    SCOPED_TRACE(rivuvur);
    DeleteFileA(automaker_.c_str());
    documents_ = root_ / "DOCS\\";
    setup_.product.check_rivuvur = rivuvur;
    Save();
    const std::string documents = root_ / "DOCS";
    EXPECT_EQ(platform::ProfileEntryValue(settings_, "Settings", "OutputDir"), documents + "\\");
    EXPECT_EQ(Automaker("Settings", "InputDir"), documents + "\\ORIGINAL");
    EXPECT_EQ(Automaker("Settings", "OutputDir"), documents);
    EXPECT_EQ(documents_, documents);
    EXPECT_TRUE(testing_support::DirectoryExists(documents + "\\ORIGINAL"));
    EXPECT_EQ(ReadFileBytes(places_.destination_directory + "readme.exe"), "read me");
    EXPECT_EQ(
        Automaker("Rivu Vur", "Automaker"),
        rivuvur ? std::optional(places_.destination_directory + "TRPAUTMK.EXE") : std::nullopt);
  }
  const std::string entry = "ProfileEntry \"" + automaker_ + "\", \"Settings\", ";
  std::vector<std::string> actions = Actions();
  ASSERT_GE(actions.size(), 6u);
  EXPECT_EQ(std::vector(actions.begin(), actions.begin() + 6),
            (std::vector<std::string>{
                "ProfileEntry \"" + settings_ + "\", \"Settings\", \"OutputDir\"",
                "PrivateFile \"" + places_.destination_directory + "readme.exe\"",
                entry + "\"InputDir\"",
                "CreateDir \"" + root_ / "DOCS\"",
                "CreateDir \"" + root_ / "DOCS\\ORIGINAL\"",
                entry + "\"OutputDir\"",
            }));
}

// An input directory of its own is kept, and only it is made, not the document directory's
// ORIGINAL; the output directory is still the document directory, as typed. A directory that
// cannot be made is told in one message, and the rest goes on.
TEST_F(ProductSettingsTest, DirectoriesTheSettingsFileNamesAreKeptAndMade) {
  const std::string input = root_ / "IN\\Deeper";
  WriteFileBytes(root_ / "FILE", "a file, not a directory");
  WritePrivateProfileStringA("Settings", "InputDir", input.c_str(), automaker_.c_str());
  WritePrivateProfileStringA("Settings", "OutputDir", (root_ / "FILE\\OUT").c_str(),
                             automaker_.c_str());
  testing_support::ScriptedMessageBoxes boxes;
  Save();
  EXPECT_EQ(Automaker("Settings", "InputDir"), input);
  EXPECT_TRUE(testing_support::DirectoryExists(input));
  EXPECT_FALSE(testing_support::DirectoryExists(root_ / "DOCS"));
  EXPECT_EQ(documents_, root_ / "DOCS\\");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "Error While Attempting to Create Directories on Destination Drive.\nTry to create "
            "the following directory manualy after installation:\n" +
                root_ / "FILE\\OUT\\");
  EXPECT_EQ(Automaker("Rivu Vur", "Automaker"), std::nullopt);
}

}  // namespace
}  // namespace product
