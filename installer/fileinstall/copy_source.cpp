// Finding the source of a file: the file itself, and the disk or connection it is on.

#include <windows.h>

#include <cctype>
#include <string>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/fileinstall/copy_decisions.h"
#include "installer/fileinstall/copy_engine.h"
#include "installer/fileinstall/copy_steps.h"
#include "installer/messages/messages.h"
#include "installer/setupinfo/path_files.h"
#include "installer/setupinfo/path_text.h"

namespace fileinstall {
namespace {

constexpr int kInsertDisk = 423;
constexpr int kDiskLabelStart = 424;
constexpr int kDiskLabelEnd = 425;
constexpr int kCheckConnection = 445;
constexpr int kNetworkDrive = 4;
constexpr int kOkCancelBox = MB_OKCANCEL | MB_ICONEXCLAMATION;  // 49

// The Windows drive type of the source: 4 for a network path; 0 (unknown) when the source
// directory does not begin with a drive letter.
std::int16_t SourceDriveType(const std::string& source_directory) {
  if (setupinfo::IsUncPath(source_directory)) return kNetworkDrive;
  unsigned char letter = static_cast<unsigned char>(source_directory[0]);
  if (!std::isalpha(letter)) return 0;
  return static_cast<std::int16_t>(setupinfo::DriveTypeOf(std::toupper(letter) - 'A'));
}

std::string SourcePromptText(Setup& setup, SourcePrompt prompt, int disk_number,
                             const std::string& drive) {
  if (prompt == SourcePrompt::kCheckConnection)
    return messages::LoadMessage(kCheckConnection) + drive;
  return messages::LoadMessage(kInsertDisk) + setup.messages.line_feed +
         messages::LoadMessage(kDiskLabelStart) + std::to_string(disk_number) +
         messages::LoadMessage(kDiskLabelEnd) + drive;
}

}  // namespace

bool VerifySourceFile(Setup& setup, const std::string& path) {
  while (!setupinfo::IsExistingFile(path)) {
    std::string text =
        messages::LoadMessage(kCouldNotOpenFile) + setup.messages.two_line_feeds + path;
    if (AskAbortRetryIgnore(setup, text, setup.messages.message_title) == Choice::kIgnore)
      return false;
  }
  return true;
}

void AskForSourceDisk(Setup& setup, int disk_number, const std::string& source_name) {
  const std::string source_directory = setup.driver.source_directory;
  FileInstallState& files = setup.files;
  if (files.source_drive_type == 0) files.source_drive_type = SourceDriveType(source_directory);
  // A network source is named by its whole path, a drive by its letter and colon.
  std::string drive = setupinfo::IsUncPath(source_directory) ? source_directory
                                                             : source_directory.substr(0, 2);
  SourcePrompt prompt = SourcePromptFor(files.source_drive_type);
  if (prompt != SourcePrompt::kNone) {
    while (!setupinfo::IsExistingFile(source_directory + source_name)) {
      MessageBeep(MB_OK);
      int answer = messages::ShowMessageBox(SourcePromptText(setup, prompt, disk_number, drive),
                                            kOkCancelBox, setup.messages.message_title);
      if (answer != IDOK) driver::QuitSetup(setup, setup.copy_form, driver::kExitUserQuit);
    }
  }
  setup.driver.current_source_disk = static_cast<std::int16_t>(disk_number);
}

}  // namespace fileinstall
