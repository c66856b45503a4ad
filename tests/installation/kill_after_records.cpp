// Linked only into instmain_killed_after.exe, the test build of the installer that dies like a
// process killed from outside: once the install log holds at least INSTMAIN_KILL_AFTER_RECORDS
// whole record lines, the process is terminated on the spot (exit code 99), with no clean-up
// at all. The count is taken after each logging call of the setup toolkit has returned, so a
// kill point is "just after the call that wrote the k-th record": a call that writes several
// records in one write (EnableLogging its INSTALL-LOG and ENABLE, NewAction its BEGIN with the
// BEFORE records) is one kill point for each of the values of k it passes.

#include <windows.h>

#include <cstdlib>
#include <string>

#include "installer/platform/setup_toolkit.h"
#include "installer/platform/whole_file.h"

namespace {

unsigned long RecordLimit() {
  const char* text = std::getenv("INSTMAIN_KILL_AFTER_RECORDS");
  return text ? std::strtoul(text, nullptr, 10) : 0;
}

// The file logging went to last; empty before the first EnableLogging.
std::string& LogPath() {
  static std::string path;
  return path;
}

// Whole record lines: ended by CR LF, neither empty nor a comment.
unsigned long WholeRecords(const std::string& path) {
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes) != ERROR_SUCCESS) return 0;
  unsigned long records = 0;
  std::size_t start = 0;
  for (std::size_t end = bytes.find("\r\n"); end != std::string::npos;
       start = end + 2, end = bytes.find("\r\n", start)) {
    std::size_t first = bytes.find_first_not_of(' ', start);
    if (first < end && bytes[first] != ';') ++records;
  }
  return records;
}

void KillOnceThereAreEnough() {
  static const unsigned long limit = RecordLimit();
  if (limit == 0 || LogPath().empty()) return;
  if (WholeRecords(LogPath()) >= limit) TerminateProcess(GetCurrentProcess(), 99);
}

// Each entry calls the one it replaces, then counts.
template <typename Entry>
void CountAfter(Entry& entry) {
  entry = [inner = entry](auto&&... arguments) {
    auto result = inner(arguments...);
    KillOnceThereAreEnough();
    return result;
  };
}

const bool wrapped = [] {
  platform::SetupToolkit& toolkit = platform::Toolkit();
  toolkit.EnableLogging = [inner = toolkit.EnableLogging](const std::string& path) {
    long result = inner(path);
    if (result == 0) LogPath() = path;
    KillOnceThereAreEnough();
    return result;
  };
  CountAfter(toolkit.NewAction);
  CountAfter(toolkit.CommitAction);
  CountAfter(toolkit.AbortAction);
  CountAfter(toolkit.AddActionNote);
  CountAfter(toolkit.LogNote);
  CountAfter(toolkit.LogWarning);
  CountAfter(toolkit.LogError);
  CountAfter(toolkit.DisableLogging);
  CountAfter(toolkit.TakeMissingBackups);
  CountAfter(toolkit.RecordInstalled);
  return true;
}();

}  // namespace
