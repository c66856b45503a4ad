/*
 * Finds the system directories, tests a directory for writing and takes the command line apart
 * into the setup state. The two directory functions share DirectoryFrom and turn a failure into an
 * empty string. ParseCommandLine does not report failure to its caller: it goes through
 * EndWithMessage, which shows the reason and ends the process.
 */
#include "installer/driver/start_up.h"

#include <windows.h>

#include <vector>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/fileinstall/file_install.h"
#include "installer/launch/command_line.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/session/messages.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace driver {
namespace {

std::string DirectoryFrom(const std::function<UINT(LPSTR, UINT)>& query) {
  std::string buffer(255, ' ');
  UINT length = query(buffer.data(), 255);
  // 0 is a failure; a length past the buffer would leave only blanks in it.
  if (length == 0 || length >= 255) return "";
  std::string directory = text::TextBeforeNul(buffer);
  text::AddPathSeparator(directory);
  return directory;
}

// Callers rely on this not returning: ParseCommandLine dereferences values right after the check
// that may end up here.
[[noreturn]] void EndWithMessage(Setup& setup, const std::string& text) {
  session::ShowLoggedMessage(setup.session, text, MB_OK | MB_ICONEXCLAMATION,
                             setup.session.setup_title);
  QuitSetup(setup, setup.session.background, session::kExitFailure);
  platform::EndProgram(session::kExitFailure);
}

}  // namespace

std::string WindowsDirectoryPath() {
  return DirectoryFrom(platform::Services().GetWindowsDirectoryA);
}

std::string SystemDirectoryPath() {
  return DirectoryFrom(platform::Services().GetSystemDirectoryA);
}

bool IsDirectoryWritable(const std::string& directory) {
  std::string path = directory;
  text::AddPathSeparator(path);
  path += fileinstall::kScratchFileName;
  bool writable;
  {
    platform::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    writable = static_cast<bool>(file);
  }
  // The inner block has closed the handle by now. The file was opened with share mode 0, so
  // deleting it while still open would fail.
  DeleteFileA(path.c_str());
  return writable;
}

void ParseCommandLine(Setup& setup, const std::string& command_line) {
  // Cleared before splitting, so that a line that cannot be split leaves both paths empty.
  setup.setup_info.source_directory.clear();
  setup.log.temporary_log_path.clear();
  auto usage_failure = [&] {
    EndWithMessage(setup, session::LoadMessage(session::kInvalidCommandLine));
  };
  std::optional<launch::CommandLineValues> values = launch::SplitCommandLine(command_line);
  if (!values) usage_failure();
  setup.setup_info.source_directory = values->source_directory;
  setup.log.temporary_log_path = values->temporary_log_path;
  setup.log.removal_program_path = values->removal_program_path;
  // The paths are stored before they are checked. A line with both a missing log and surplus
  // arguments reports the log, since the surplus is tested last.
  if (!text::IsExistingFile(values->temporary_log_path))
    EndWithMessage(setup, session::LoadMessage(session::kLogFileNotFound,
                                               {{"|1", values->temporary_log_path}}));
  if (!text::IsExistingFile(values->removal_program_path))
    EndWithMessage(setup, session::LoadMessage(session::kRemovalProgramNotFound,
                                               {{"|1", values->removal_program_path}}));
  if (!values->rest.empty()) usage_failure();
}

std::string ProcessArguments() {
  return launch::SkipProgramName(platform::Services().GetCommandLineA());
}

}  // namespace driver
