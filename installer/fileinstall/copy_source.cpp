// Finding the source of a file: the file itself, and the disk or connection it is on.

#include <windows.h>

#include <cctype>
#include <string>

#include "installer/fileinstall/copy_decisions.h"
#include "installer/fileinstall/copy_engine.h"
#include "installer/fileinstall/copy_steps.h"
#include "installer/session/messages.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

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
  if (text::IsUncPath(source_directory)) return kNetworkDrive;
  unsigned char letter = static_cast<unsigned char>(source_directory[0]);
  if (!std::isalpha(letter)) return 0;
  return static_cast<std::int16_t>(text::DriveTypeOf(std::toupper(letter) - 'A'));
}

std::string SourcePromptText(const session::Session& session, SourcePrompt prompt, int disk_number,
                             const std::string& drive) {
  if (prompt == SourcePrompt::kCheckConnection)
    return session::LoadMessage(kCheckConnection) + drive;
  return session::LoadMessage(kInsertDisk) + session.line_feed +
         session::LoadMessage(kDiskLabelStart) + std::to_string(disk_number) +
         session::LoadMessage(kDiskLabelEnd) + drive;
}

}  // namespace

bool VerifySourceFile(session::Session& session, const std::string& path) {
  while (!text::IsExistingFile(path)) {
    std::string text = session::LoadMessage(kCouldNotOpenFile) + session.two_line_feeds + path;
    if (AskAbortRetryIgnore(session, text, session.message_title) == Choice::kIgnore) return false;
  }
  return true;
}

void AskForSourceDisk(session::Session& session, FileInstallState& files,
                      const std::string& source_directory, int disk_number,
                      const std::string& source_name) {
  if (files.source_drive_type == 0) files.source_drive_type = SourceDriveType(source_directory);
  // A network source is named by its whole path, a drive by its letter and colon.
  std::string drive =
      text::IsUncPath(source_directory) ? source_directory : source_directory.substr(0, 2);
  SourcePrompt prompt = SourcePromptFor(files.source_drive_type);
  if (prompt != SourcePrompt::kNone) {
    while (!text::IsExistingFile(source_directory + source_name)) {
      MessageBeep(MB_OK);
      int answer = session::ShowMessageBox(SourcePromptText(session, prompt, disk_number, drive),
                                           kOkCancelBox, session.message_title);
      if (answer != IDOK) session::QuitSetup(session, session.copy_form, session::kExitUserQuit);
    }
  }
  files.current_source_disk = static_cast<std::int16_t>(disk_number);
}

}  // namespace fileinstall
