// Linked only into instmain_killed_after.exe, the test build of the installer that dies like a
// process killed from outside: once the install log holds at least INSTMAIN_KILL_AFTER_RECORDS
// whole record lines, the process is terminated on the spot (exit code 99), with no clean-up
// at all. The count is taken after each logging call of the setup toolkit has returned, so a
// kill point is "just after the call that wrote the k-th record": a call that writes several
// records in one write (EnableLogging its INSTALL-LOG and ENABLE, NewAction its BEGIN with the
// BEFORE records) is one kill point for each of the values of k it passes.
//
// Two more kill points, for what happens between two logging calls:
//   INSTMAIN_KILL_AFTER_TEXT=TEXT  just after the logging call that put TEXT into the log (such
//       as the text of a question, which stays open then);
//   INSTMAIN_KILL_AT_SIZE=BYTES with INSTMAIN_KILL_WATCH=DIR;DIR...  as soon as a file of at
//       least BYTES lies in one of the directories, found by a thread that looks every
//       millisecond: a kill in the middle of copying or joining a large file.

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "installer/platform/setup_toolkit.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"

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

std::string Setting(const char* name) {
  const char* text = std::getenv(name);
  return text ? text : "";
}

[[noreturn]] void Die() {
  TerminateProcess(GetCurrentProcess(), 99);
  ExitProcess(99);
}

void KillOnceThereAreEnough() {
  static const unsigned long limit = RecordLimit();
  static const std::string text = Setting("INSTMAIN_KILL_AFTER_TEXT");
  if ((limit == 0 && text.empty()) || LogPath().empty()) return;
  if (limit != 0 && WholeRecords(LogPath()) >= limit) Die();
  std::string bytes;
  if (!text.empty() && platform::ReadWholeFile(LogPath(), bytes) == ERROR_SUCCESS &&
      bytes.find(text) != std::string::npos)
    Die();
}

bool HoldsFileOfAtLeast(const std::string& directory, std::uint64_t size) {
  WIN32_FIND_DATAA entry;
  platform::UniqueFind listing(FindFirstFileA((directory + "\\*").c_str(), &entry));
  if (!listing) return false;
  bool found = false;
  do {
    std::uint64_t length = (std::uint64_t{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow;
    found = !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && length >= size;
  } while (!found && FindNextFileA(listing.get(), &entry));
  return found;
}

DWORD WINAPI WatchForLargeFiles(LPVOID) {
  std::uint64_t size = std::strtoull(Setting("INSTMAIN_KILL_AT_SIZE").c_str(), nullptr, 10);
  std::string watched = Setting("INSTMAIN_KILL_WATCH") + ";";
  for (;;) {
    for (std::size_t start = 0, end; (end = watched.find(';', start)) != std::string::npos;
         start = end + 1)
      if (end > start && HoldsFileOfAtLeast(watched.substr(start, end - start), size)) Die();
    Sleep(1);
  }
}

const bool watching = [] {
  if (Setting("INSTMAIN_KILL_AT_SIZE").empty()) return false;
  platform::UniqueKernelHandle watcher(
      CreateThread(nullptr, 0, WatchForLargeFiles, nullptr, 0, nullptr));
  return true;
}();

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
