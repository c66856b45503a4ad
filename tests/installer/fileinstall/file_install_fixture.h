#pragma once
// A machine prepared for the copy engine: a setup information file of the test's own, a
// source directory, a destination directory, a temporary directory and a live install log,
// with the program's end intercepted.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/fileinstall/file_install.h"
#include "installer/platform/install_log_format.h"
#include "installer/session/install_log.h"
#include "tests/support/test_support.h"

namespace fileinstall {

using testing_support::ProgramEnded;
using testing_support::ScriptedMessageBoxes;

constexpr UINT kBoxKind = 0xFFF;  // buttons, icon and default button of a box's flags
constexpr UINT kAbortRetryIgnore = 306;
constexpr UINT kYesNoQuestion = 292;

// A line date well before any file the test makes.
constexpr char kOldDate[] = "1/1/1990";

inline std::string VersionFixture(const std::string& name) {
  return testing_support::BuildOutputPath("tests/installer/fileinstall/version_fixtures/" + name);
}

// Stands in for the user at message boxes who acts before answering: each box is recorded
// and answered by the function, which may change the machine first (insert the disk, close
// the other program).
class ActingUser {
 public:
  using Answer = std::function<int(const testing_support::ShownMessageBox&)>;
  explicit ActingUser(Answer answer)
      : answer_(std::move(answer)),
        replaced_([this](HWND, LPCSTR text, LPCSTR title, UINT flags) {
          shown_.push_back({text, title, flags});
          return answer_(shown_.back());
        }) {}
  const std::vector<testing_support::ShownMessageBox>& shown() const { return shown_; }

 private:
  Answer answer_;
  std::vector<testing_support::ShownMessageBox> shown_;
  platform::Replaced<&platform::WindowsServices::MessageBoxA> replaced_;
};

// The names of the files in the directory.
inline std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((directory + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return names;
}

class FileInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_.setup_info.setup_info_path = windows_ / "SETUP.LST";
    setup_.setup_info.source_directory = source_.path();
    setup_.setup_info.destination_directory = destination_.path();
    setup_.setup_info.application_exe = "QUILLORA.EXE";
    setup_.files.current_source_disk = 1;
    setup_.log.removal_program_path.clear();
    setup_.disk.temporary_directory = temporary_.path();
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    // The question before replacing a private file has tests of its own.
    setup_.files.replace_warning_given = true;
    session::EnableInstallLog(setup_.session, log_path_);
  }
  void TearDown() override { session::DisableInstallLog(setup_.session); }

  // A [Files] section of these lines, File1 first.
  void WriteFilesSection(const std::vector<std::string>& lines) {
    std::string text = "[Setup]\r\nTitle=Quillora Rirovoz\r\n[Files]\r\n";
    for (std::size_t i = 0; i < lines.size(); ++i)
      text += "File" + std::to_string(i + 1) + "=" + lines[i] + "\r\n";
    testing_support::WriteFileBytes(setup_.setup_info.setup_info_path, text);
  }

  void WriteSource(const std::string& name, const std::string& bytes) {
    testing_support::WriteFileBytes(source_ / name, bytes);
  }
  static void CopyFixture(const std::string& fixture, const std::string& to) {
    ASSERT_TRUE(CopyFileA(VersionFixture(fixture).c_str(), to.c_str(), FALSE)) << fixture;
    SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  // Installs the section; the exit code when the installation ended on the way.
  std::optional<UINT> Install(const std::string& section = "Files") {
    try {
      InstallFileSection(setup_.session, setup_.files, setup_.setup_info, setup_.disk,
                         setup_.registry, setup_.registration, section);
    } catch (const ProgramEnded& ended) {
      return ended.exit_code;
    }
    return std::nullopt;
  }

  platform::InstallLogContents Log() const {
    return platform::ParseInstallLog(testing_support::ReadFileBytes(log_path_));
  }
  // The actions of the files that the engine makes on the way and deletes again: the copies
  // of sources beside their destinations, and the file in which split files are joined.
  static bool IsOfATemporaryFile(const platform::LogAction& action) {
    return action.key == session::kTemporaryFile;
  }
  std::vector<platform::LogAction> TemporaryFileActions() const {
    std::vector<platform::LogAction> actions;
    for (const platform::LogAction& action : Log().actions)
      if (IsOfATemporaryFile(action)) actions.push_back(action);
    return actions;
  }
  // The file actions of the log ("SharedFile", "SystemFile", "PrivateFile"), in order.
  std::vector<platform::LogAction> FileActions() const {
    std::vector<platform::LogAction> actions;
    for (const platform::LogAction& action : Log().actions)
      if (action.key != session::kCreateDir && !IsOfATemporaryFile(action))
        actions.push_back(action);
    return actions;
  }
  // The free notes of the log.
  std::vector<std::string> LogNotes() const {
    std::vector<std::string> notes;
    for (const platform::LogRecord& record : Log().records)
      if (record.kind == platform::LogRecordKind::kNote) notes.push_back(record.fields.back());
    return notes;
  }

  // The texts of the log's warnings.
  std::vector<std::string> LogWarnings() const {
    std::vector<std::string> warnings;
    for (const platform::LogRecord& record : Log().records)
      if (record.kind == platform::LogRecordKind::kWarning)
        warnings.push_back(record.fields.back());
    return warnings;
  }

  static std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

  testing_support::ProgramEndCatcher end_;
  testing_support::TempDirectory windows_;
  testing_support::TempDirectory source_;
  testing_support::TempDirectory destination_;
  testing_support::TempDirectory temporary_;
  const std::string log_path_ = windows_ / "INSTLOG.LOG";
  ::Setup setup_;
};

}  // namespace fileinstall
