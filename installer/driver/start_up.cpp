#include "installer/driver/start_up.h"

#include <windows.h>

#include <vector>

#include "installer/driver/command_line.h"
#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/fileinstall/file_install.h"
#include "installer/messages/messages.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/setupinfo/path_files.h"
#include "installer/setupinfo/path_text.h"

namespace driver {
namespace {


std::string DirectoryFrom(const std::function<UINT(LPSTR, UINT)>& query) {
  std::string buffer(255, ' ');
  UINT length = query(buffer.data(), 255);
  // 0 is a failure; a length past the buffer would leave only blanks in it.
  if (length == 0 || length >= 255) return "";
  std::string directory = setupinfo::TextBeforeNul(buffer);
  setupinfo::AddPathSeparator(directory);
  return directory;
}

[[noreturn]] void EndWithMessage(Setup& setup, const std::string& text) {
  messages::ShowLoggedMessage(setup, text, MB_OK | MB_ICONEXCLAMATION, setup.driver.setup_title);
  QuitSetup(setup, setup.background, kExitFailure);
  platform::EndProgram(kExitFailure);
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
  setupinfo::AddPathSeparator(path);
  path += fileinstall::kScratchFileName;
  bool writable;
  {
    platform::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    writable = static_cast<bool>(file);
  }
  DeleteFileA(path.c_str());
  return writable;
}

void ParseCommandLine(Setup& setup, const std::string& command_line) {
  setup.driver.source_directory.clear();
  setup.driver.temporary_log_path.clear();
  auto usage_failure = [&] {
    EndWithMessage(setup, messages::LoadMessage(messages::kInvalidCommandLine));
  };
  std::optional<CommandLineValues> values = SplitCommandLine(command_line);
  if (!values) usage_failure();
  setup.driver.source_directory = values->source_directory;
  setup.driver.temporary_log_path = values->temporary_log_path;
  setup.driver.removal_program_path = values->removal_program_path;
  if (!setupinfo::IsExistingFile(values->temporary_log_path))
    EndWithMessage(setup, messages::LoadMessage(messages::kLogFileNotFound,
                                                {{"|1", values->temporary_log_path}}));
  if (!setupinfo::IsExistingFile(values->removal_program_path))
    EndWithMessage(setup, messages::LoadMessage(messages::kRemovalProgramNotFound,
                                                {{"|1", values->removal_program_path}}));
  if (!values->rest.empty()) usage_failure();
}

std::string ProcessArguments() { return SkipProgramName(platform::Services().GetCommandLineA()); }

bool IsWindowsNT() { return (platform::Toolkit().GetWinPlatform() & 1) != 0; }

bool IsWindows95() { return (platform::Toolkit().GetWinPlatform() & 2) != 0; }

}  // namespace driver
