// Stands in for instmain.exe in the first stage's end-to-end tests: writes down what it was
// handed, in C:\instmain-stand-in.txt, and ends with exit code 6 (or the code in
// FIRSTSTAGE_STAND_IN_EXIT). What it records: its command line and the three values the
// installer would read from it, whether each named file is there, the log's text, whether
// SETUP.LST is in the Windows directory, whether insthelp.dll can be loaded by its name, and
// the response-file variables of its environment.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "installer/launch/command_line.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"

namespace {

std::string LogText(const std::string& path) {
  std::string bytes;
  return platform::ReadWholeFile(path, bytes) == ERROR_SUCCESS ? bytes : "(missing)";
}

std::string Presence(const std::string& path) {
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? "missing" : "present";
}

std::string Variable(const char* name) {
  char value[MAX_PATH * 2] = {};
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length == 0 || length >= sizeof value ? "(not set)" : value;
}

}  // namespace

int main() {
  std::string arguments = launch::SkipProgramName(GetCommandLineA());
  std::string report = "command line: " + arguments + "\r\n";
  if (std::optional<launch::CommandLineValues> values = launch::SplitCommandLine(arguments)) {
    report += "source directory: " + values->source_directory + " (" +
              Presence(values->source_directory) + ")\r\n";
    report += "temporary log: " + values->temporary_log_path + " (" +
              Presence(values->temporary_log_path) + ")\r\n";
    report += "removal program: " + values->removal_program_path + " (" +
              Presence(values->removal_program_path) + ")\r\n";
    report += "rest: [" + values->rest + "]\r\n";
    report += "log text:\r\n" + LogText(values->temporary_log_path) + "(end of log)\r\n";
  } else {
    report += "the command line does not split into three values\r\n";
  }
  char windows[MAX_PATH + 1] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  report += "SETUP.LST in the Windows directory: " + Presence(std::string(windows) + "\\SETUP.LST") + "\r\n";
  platform::UniqueLibrary helper(LoadLibraryA("insthelp.dll"));
  report += std::string("insthelp.dll: ") + (helper ? "loads" : "cannot be loaded") + "\r\n";
  for (const char* name : {"INSTMAIN_RESPONSE", "INSTMAIN_RECORD", "INSTMAIN_TRANSCRIPT"})
    report += std::string(name) + "=" + Variable(name) + "\r\n";

  platform::UniqueFile out(CreateFileA("C:\\instmain-stand-in.txt", GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!out || !WriteFile(out.get(), report.data(), static_cast<DWORD>(report.size()), &written, nullptr))
    return 1;
  const char* code = std::getenv("FIRSTSTAGE_STAND_IN_EXIT");
  return code ? std::atoi(code) : 6;
}
