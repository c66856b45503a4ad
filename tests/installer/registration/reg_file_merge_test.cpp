// Merging a registry file under Wine with logging on: what the install log holds about the
// keys and values before the registry editor runs, and the real removal program taking the
// merge back from that log, as a rollback and as an uninstall.

#include "installer/registration/registration.h"

// Before the toolkit's header, as everywhere: windows.h makes GetLongPathName a macro.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "installer/session/install_log.h"
#include "tests/installer/registry/registry_test_support.h"
#include "tests/support/test_support.h"

namespace registration {
namespace {

using registry_testing::DwordData;
using registry_testing::KeyExists;
using registry_testing::RawValue;
using registry_testing::ReadRawValue;
using registry_testing::StringData;
using testing_support::ProgramEnded;
using testing_support::ScriptedMessageBoxes;

constexpr char kProductKey[] = "SOFTWARE\\Tarn Ridge\\Quillora Rirovoz\\4.0";
constexpr char kUserKey[] = "Software\\Tarn Ridge";

// Writes a key the machine had before, a value it changes, one it deletes, a default value it
// adds, a key below a key that was not there, a class key, and deletes a whole key.
constexpr char kRegistryFile[] =
    "REGEDIT4\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarn Ridge\\Quillora Rirovoz\\4.0]\r\n"
    "\"Templates\"=\"Templates\"\r\n"
    "\"Build\"=dword:00000200\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Tarn Ridge]\r\n"
    "\"Colour\"=\"slate grey\"\r\n"
    "\"Retired\"=-\r\n"
    "@=\"Tarn\"\r\n"
    "\r\n"
    "[-HKEY_CURRENT_USER\\Software\\Tarn Ridge\\Old]\r\n"
    "\r\n"
    "[HKEY_CLASSES_ROOT\\.qld]\r\n"
    "@=\"Quillora.Document.4\"\r\n";

bool Same(const std::optional<RawValue>& value, const RawValue& expected) {
  return value && value->type == expected.type && value->data == expected.data;
}

// Each action as "key data state", each of its before-images below it as "  field|field|...",
// and each warning as "WARNING text".
std::vector<std::string> Journal(const platform::InstallLogContents& contents) {
  std::vector<std::string> lines;
  for (const platform::LogAction& action : contents.actions) {
    const char* state = action.state == platform::LogActionState::kCommitted ? "committed"
                        : action.state == platform::LogActionState::kAborted ? "aborted"
                                                                             : "open";
    lines.push_back(action.key + " " + action.data + " " + state);
    for (const std::vector<std::string>& image : action.before) {
      std::string text = " ";
      for (const std::string& field : image) text += " " + field;
      lines.push_back(text);
    }
  }
  for (const platform::LogRecord& record : contents.records)
    if (record.kind == platform::LogRecordKind::kWarning)
      lines.push_back("WARNING " + record.fields.back());
  return lines;
}

using Finished = testing_support::FinishedProgram;

// Runs the removal program of the build tree to its end, its output into a file.
Finished RunRemovalProgram(const std::string& arguments, const std::string& output_path) {
  return testing_support::WaitForEnd(
      testing_support::StartWithOutput(
          "\"" + testing_support::BuildOutputPath("bin/instremove.exe") + "\" " + arguments,
          output_path),
      output_path);
}

class RegFileMergeTest : public ::testing::Test {
 protected:
  RegFileMergeTest() {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    setup_.log.removal_program_path.clear();
  }

  // The machine before the merge: the user's key with a value the file changes, one it
  // deletes and a subkey it deletes; nothing of the product under HKEY_LOCAL_MACHINE.
  void MachineBefore() {
    ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarn Ridge"));
    ASSERT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".qld"));
    ASSERT_TRUE(registry_testing::WriteRawValue(HKEY_CURRENT_USER, kUserKey, "Colour",
                                                StringData(REG_SZ, "sand")));
    ASSERT_TRUE(registry_testing::WriteRawValue(HKEY_CURRENT_USER, kUserKey, "Retired",
                                                DwordData(7)));
    ASSERT_TRUE(registry_testing::WriteRawValue(HKEY_CURRENT_USER, std::string(kUserKey) + "\\Old",
                                                "Kept", StringData(REG_SZ, "old")));
  }

  std::string RegistryFile(const std::string& text) {
    std::string path = scratch_ / "Tarn Ridge Settings.reg";
    testing_support::WriteFileBytes(path, text);
    return path;
  }

  // The exit code with which merging ended the installation; nothing when it did not.
  std::optional<UINT> MergeUntilTheEnd(const std::string& path) {
    try {
      MergeRegFile(setup_.session, path);
    } catch (const ProgramEnded& ended) {
      return ended.exit_code;
    }
    return std::nullopt;
  }

  // Merges the file with the real registry editor and stops logging, as the end of an
  // installation would, so that the removal program finds the log closed.
  void MergeAndStopLogging() {
    MachineBefore();
    ScriptedMessageBoxes boxes;
    MergeRegFile(setup_.session, RegistryFile(kRegistryFile));
    ASSERT_TRUE(boxes.shown().empty());
    session::DisableInstallLog(setup_.session);
    ASSERT_TRUE(Same(ReadRawValue(HKEY_LOCAL_MACHINE, kProductKey, "Build"), DwordData(0x200)))
        << "the registry editor did not merge the file";
  }

  testing_support::ProgramEndCatcher end_;
  testing_support::TempDirectory scratch_;
  ::Setup setup_;
  std::string log_path_ = scratch_ / "install.log";
  registry_testing::TestInstallLog log_{setup_, log_path_};
};

TEST_F(RegFileMergeTest, EveryKeyAndValueIsLoggedWithWhatWasThereBeforeTheRegistryEditorRuns) {
  MachineBefore();
  const std::string path = RegistryFile(kRegistryFile);
  std::vector<std::string> commands;
  std::optional<platform::InstallLogContents> log_when_merged;
  platform::Replaced<&platform::SetupToolkit::SyncShell> shell(
      [&](const std::string& command_line, int window_style) {
        commands.push_back(command_line);
        log_when_merged = log_.Contents();
        return shell.original()(command_line, window_style);
      });
  ScriptedMessageBoxes boxes;

  MergeRegFile(setup_.session, path);

  EXPECT_TRUE(boxes.shown().empty());
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].rfind("REGEDIT /S ", 0), 0u) << commands[0];
  ASSERT_TRUE(log_when_merged);
  EXPECT_TRUE(log_when_merged->sound()) << platform::DescribeProblems(*log_when_merged);
  const std::string product = std::string("HKEY_LOCAL_MACHINE\\") + kProductKey;
  const std::string user = std::string("HKEY_CURRENT_USER\\") + kUserKey;
  EXPECT_EQ(Journal(*log_when_merged),
            (std::vector<std::string>{
                "RegKey \"HKEY_LOCAL_MACHINE\", \"" + std::string(kProductKey) + "\" committed",
                "  KEY HKEY_LOCAL_MACHINE\\SOFTWARE PRESENT",
                "  KEY HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarn Ridge ABSENT",
                "  KEY HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarn Ridge\\Quillora Rirovoz ABSENT",
                "  KEY " + product + " ABSENT",
                "RegValue \"" + product + "\", \"Templates\" committed",
                "  VALUE " + product + " Templates ABSENT",
                "RegValue \"" + product + "\", \"Build\" committed",
                "  VALUE " + product + " Build ABSENT",
                "RegKey \"HKEY_CURRENT_USER\", \"" + std::string(kUserKey) + "\" committed",
                "  KEY HKEY_CURRENT_USER\\Software PRESENT",
                "  KEY " + user + " PRESENT",
                "RegValue \"" + user + "\", \"Colour\" committed",
                "  VALUE " + user + " Colour PRESENT 1 73616e6400",  // "sand" and its NUL
                "RegValue \"" + user + "\", \"Retired\" committed",
                "  VALUE " + user + " Retired PRESENT 4 07000000",
                "RegValue \"" + user + "\", \"\" committed",
                "  VALUE " + user + "  ABSENT",
                "RegKey \"HKEY_CLASSES_ROOT\", \".qld\" committed",
                "  KEY HKEY_CLASSES_ROOT\\.qld ABSENT",
                "RegValue \"HKEY_CLASSES_ROOT\\.qld\", \"\" committed",
                "  VALUE HKEY_CLASSES_ROOT\\.qld  ABSENT",
                "WARNING The registry file '" + path + "' deletes the key '" + user +
                    "\\Old'; removing the application cannot put it back.",
            }));
  // Once the registry editor has run, what it left in each value is on record, and nothing
  // else: the removal program compares it with the value it finds.
  platform::InstallLogContents merged = log_.Contents();
  std::vector<std::string> installed;
  for (std::size_t i = log_when_merged->records.size(); i < merged.records.size(); ++i) {
    const platform::LogRecord& record = merged.records[i];
    EXPECT_EQ(record.kind, platform::LogRecordKind::kInstalled) << record.tag;
    std::string text = record.fields[0];
    for (std::size_t f = 2; f < record.fields.size(); ++f) text += " " + record.fields[f];
    installed.push_back(text);
  }
  EXPECT_EQ(installed,
            (std::vector<std::string>{
                "2 " + product + " Templates PRESENT 1 54656d706c6174657300",
                "3 " + product + " Build PRESENT 4 00020000",
                "5 " + user + " Colour PRESENT 1 736c617465206772657900",
                "6 " + user + " Retired ABSENT",
                "7 " + user + "  PRESENT 1 5461726e00",
                "9 HKEY_CLASSES_ROOT\\.qld  PRESENT 1 5175696c6c6f72612e446f63756d656e742e3400",
            }));
  EXPECT_TRUE(Same(ReadRawValue(HKEY_CURRENT_USER, kUserKey, "Colour"),
                   StringData(REG_SZ, "slate grey")));
  EXPECT_FALSE(ReadRawValue(HKEY_CURRENT_USER, kUserKey, "Retired"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kUserKey) + "\\Old"));
}

TEST_F(RegFileMergeTest, ARollbackPutsTheRegistryBackAsItWasExceptADeletedKey) {
  MergeAndStopLogging();

  Finished removal = RunRemovalProgram("-n " + log_path_ + " -e 1 -f", scratch_ / "removal.out");

  EXPECT_EQ(removal.exit_code, 0u) << removal.output;
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarn Ridge"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".qld"));
  EXPECT_TRUE(
      Same(ReadRawValue(HKEY_CURRENT_USER, kUserKey, "Colour"), StringData(REG_SZ, "sand")));
  EXPECT_TRUE(Same(ReadRawValue(HKEY_CURRENT_USER, kUserKey, "Retired"), DwordData(7)));
  EXPECT_FALSE(ReadRawValue(HKEY_CURRENT_USER, kUserKey, ""));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kUserKey) + "\\Old"));
}

// What the merge brought goes, and what it changed or deleted comes back while nobody has
// touched it since; a value somebody changed after the merge stays as they left it.
TEST_F(RegFileMergeTest, AnUninstallTakesBackWhatTheMergeDidWhereItIsStillAsTheMergeLeftIt) {
  MergeAndStopLogging();
  ASSERT_TRUE(registry_testing::WriteRawValue(HKEY_CURRENT_USER, kUserKey, "",
                                              StringData(REG_SZ, "the user's own")));
  testing_support::RegisterUninstallEntryFor(log_path_);

  Finished removal = RunRemovalProgram("-n " + log_path_ + " -q", scratch_ / "removal.out");

  EXPECT_EQ(removal.exit_code, 0u) << removal.output;
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tarn Ridge"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".qld"));
  EXPECT_TRUE(
      Same(ReadRawValue(HKEY_CURRENT_USER, kUserKey, "Colour"), StringData(REG_SZ, "sand")));
  EXPECT_TRUE(Same(ReadRawValue(HKEY_CURRENT_USER, kUserKey, "Retired"), DwordData(7)));
  EXPECT_TRUE(
      Same(ReadRawValue(HKEY_CURRENT_USER, kUserKey, ""), StringData(REG_SZ, "the user's own")));
  EXPECT_NE(removal.output.find("HKEY_CURRENT_USER\\Software\\Tarn Ridge: the value was changed "
                                "after the installation wrote it, so it was left as it is"),
            std::string::npos)
      << removal.output;
}

// Another program's file association: the product's registry file points ".qld" at its own
// class; its uninstall points it back at the other program's.
TEST_F(RegFileMergeTest, AnUninstallGivesAnotherProgramItsFileAssociationBack) {
  ASSERT_TRUE(registry_testing::WriteRawValue(HKEY_CLASSES_ROOT, ".qld", "",
                                              StringData(REG_SZ, "OtherApp.Document")));
  ScriptedMessageBoxes boxes;
  MergeRegFile(setup_.session, RegistryFile("REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\.qld]\r\n"
                                            "@=\"Quillora.Document.4\"\r\n"));
  session::DisableInstallLog(setup_.session);
  ASSERT_TRUE(
      Same(ReadRawValue(HKEY_CLASSES_ROOT, ".qld", ""), StringData(REG_SZ, "Quillora.Document.4")));
  testing_support::RegisterUninstallEntryFor(log_path_);

  Finished removal = RunRemovalProgram("-n " + log_path_ + " -q", scratch_ / "removal.out");

  EXPECT_EQ(removal.exit_code, 0u) << removal.output;
  EXPECT_TRUE(
      Same(ReadRawValue(HKEY_CLASSES_ROOT, ".qld", ""), StringData(REG_SZ, "OtherApp.Document")));
  RegDeleteKeyA(HKEY_CLASSES_ROOT, ".qld");
}

TEST_F(RegFileMergeTest, AFileThatCannotBeReadEndsTheInstallationUnmergedAndUnlogged) {
  struct BadFile {
    std::string text;
    std::string why;  // the end of the message, after "because "
  };
  const std::vector<BadFile> cases{
      {"Tarn Ridge settings\r\n[HKEY_CURRENT_USER\\Software\\Tarn Ridge]\r\n",
       "line 1 of it cannot be read: this is not a registry file: its first line is neither "
       "\"REGEDIT4\" nor \"Windows Registry Editor Version 5.00\"."},
      // Keys before the fault are not logged either: the file is read to its end first.
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Tarn Ridge]\r\n\"Colour\"=\"slate grey\"\r\n"
       "[HKEY_CURRENT_CONFIG\\Software]\r\n",
       "line 4 of it cannot be read: the key is not in a registry hive this setup knows: "
       "'HKEY_CURRENT_CONFIG' (write HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or "
       "HKEY_USERS)."},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.why);
    // The end of the installation in the case before stopped logging.
    session::EnableInstallLog(setup_.session, log_path_);
    const std::string path = RegistryFile(c.text);
    std::vector<std::string> commands;
    platform::Replaced<&platform::SetupToolkit::SyncShell> shell(
        [&](const std::string& command_line, int) {
          commands.push_back(command_line);
          return -1L;
        });
    ScriptedMessageBoxes boxes;

    EXPECT_EQ(MergeUntilTheEnd(path), std::optional<UINT>(session::kExitFailure));

    ASSERT_FALSE(boxes.shown().empty());
    const testing_support::ShownMessageBox& box = boxes.shown()[0];
    EXPECT_EQ(box.text, "The file '" + path + "' could not be registered because " + c.why +
                            " The setup disks need correcting: please tell the supplier of "
                            "this product.");
    EXPECT_EQ(box.title, setup_.session.setup_title);
    EXPECT_EQ(box.flags & 0xFFF, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(log_.Actions().empty());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUserKey));
  }
}

}  // namespace
}  // namespace registration
