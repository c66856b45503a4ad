// Starts one program of the installation benchmark and measures it the same way whatever it
// is: the installer (which takes its command line only as the first stage writes it, each path
// in double quotes) or a bare loop. Prints, once it has ended,
//   exit CODE wall SECONDS peak KIB
// the program's exit code, the time from its start to its end and its peak working set, and
// exits with the program's exit code (2 when it cannot be started). A program still running
// after LIMIT seconds is ended: the line then says "timeout" for the code, and the exit code is
// kTimedOut.
//
// Usage: measured_run LIMIT "COMMAND LINE"   (the program's whole command line, as is)
//
// The peak working set is the system's own high-water mark for the process. It can be asked
// only while the process exists, so it is read every few milliseconds until the end: the last
// reading is taken at most one interval before the end.

#include <windows.h>

// Uses the types that windows.h declares.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"

namespace {

constexpr DWORD kReadingIntervalMs = 5;
// The shell's timeout command says it so too: the benchmark reads one code for a run ended on
// either side.
constexpr int kTimedOut = 124;

// The call lives in psapi.dll, which not every Windows NT has: looked up at run time, and
// without it the peak is reported as 0.
using GetProcessMemoryInfoCall = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);

class PeakWorkingSet {
 public:
  PeakWorkingSet() : library_(LoadLibraryA("psapi.dll")) {
    if (library_)
      call_ = reinterpret_cast<GetProcessMemoryInfoCall>(
          reinterpret_cast<void*>(GetProcAddress(library_.get(), "GetProcessMemoryInfo")));
  }
  bool Available() const { return call_ != nullptr; }
  void Read(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (call_ && call_(process, &counters, sizeof counters) && counters.PeakWorkingSetSize > bytes_)
      bytes_ = counters.PeakWorkingSetSize;
  }
  SIZE_T Bytes() const { return bytes_; }

 private:
  platform::UniqueLibrary library_;
  GetProcessMemoryInfoCall call_ = nullptr;
  SIZE_T bytes_ = 0;
};

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& rate) {
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(rate.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
  const int limit_seconds = argc == 3 ? std::atoi(argv[1]) : 0;
  if (limit_seconds <= 0) {
    std::fprintf(stderr, "usage: measured_run LIMIT \"COMMAND LINE\"\n");
    return 2;
  }
  const std::string command_line = argv[2];
  PeakWorkingSet peak;
  if (!peak.Available()) std::fprintf(stderr, "measured_run: no peak working set on this system\n");
  LARGE_INTEGER rate, started, now;
  QueryPerformanceFrequency(&rate);
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION created{};
  QueryPerformanceCounter(&started);
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &created)) {
    std::fprintf(stderr, "measured_run: cannot start %s: %s\n", command_line.c_str(),
                 platform::SystemErrorText(GetLastError()).c_str());
    return 2;
  }
  platform::UniqueKernelHandle process(created.hProcess);
  platform::UniqueKernelHandle thread(created.hThread);
  bool timed_out = false;
  do {
    peak.Read(process.get());
    QueryPerformanceCounter(&now);
    if (Seconds(started, now, rate) > limit_seconds) {
      TerminateProcess(process.get(), kTimedOut);
      WaitForSingleObject(process.get(), INFINITE);
      timed_out = true;
      break;
    }
  } while (WaitForSingleObject(process.get(), kReadingIntervalMs) == WAIT_TIMEOUT);
  QueryPerformanceCounter(&now);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.get(), &exit_code);
  const std::string code = timed_out ? "timeout" : std::to_string(exit_code);
  std::printf("exit %s wall %.3f peak %lu\n", code.c_str(), Seconds(started, now, rate),
              static_cast<unsigned long>(peak.Bytes() / 1024));
  return timed_out ? kTimedOut : static_cast<int>(exit_code);
}
