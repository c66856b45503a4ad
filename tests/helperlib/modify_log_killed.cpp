// Calls insthelp.dll's ModifyLogFile on a log and dies like a process killed from outside at a
// chosen point of the call, or makes one system call fail there as a full disk would.
//   modify_log_killed LIBRARY LOG FUNCTION N before|after|fail
// LIBRARY is the path of insthelp.dll; FUNCTION is a KERNEL32 function the library imports; at its
// N-th call from the library the process is terminated on the spot (exit code 99) just before or
// just after the call, or the call fails with ERROR_DISK_FULL (FALSE; only for functions answering
// BOOL). The library's import of the function is pointed at a stand-in of this program, so the
// library itself is exactly the one that ships. Exit code 0 when the call returned, 2 when the
// library or the import cannot be found.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/platform/win_handles.h"
#include "tests/support/import_redirect.h"

namespace {

enum class When { kBefore, kAfter, kFail };

struct KillPoint {
  long call = 0;
  When when = When::kBefore;
  long calls_seen = 0;
};
KillPoint kill_point;

[[noreturn]] void Die() {
  ::TerminateProcess(::GetCurrentProcess(), 99);
  ::ExitProcess(99);
}

// The stand-in for one imported function: Tag keeps the originals of two functions of the same
// type apart.
template <int Tag, typename Result, typename... Arguments>
struct StandIn {
  static inline Result(WINAPI* original)(Arguments...) = nullptr;
  static Result WINAPI Call(Arguments... arguments) {
    const bool chosen = ++kill_point.calls_seen == kill_point.call;
    if (chosen && kill_point.when == When::kBefore) Die();
    if (chosen && kill_point.when == When::kFail) {
      ::SetLastError(ERROR_DISK_FULL);
      return Result{};
    }
    Result result = original(arguments...);
    if (chosen) Die();
    return result;
  }
};

template <int Tag, typename Result, typename... Arguments>
FARPROC StandInFor(Result(WINAPI*)(Arguments...)) {
  return reinterpret_cast<FARPROC>(
      reinterpret_cast<void (*)()>(&StandIn<Tag, Result, Arguments...>::Call));
}
template <int Tag, typename Result, typename... Arguments>
void KeepOriginal(Result(WINAPI*)(Arguments...), FARPROC original) {
  StandIn<Tag, Result, Arguments...>::original =
      reinterpret_cast<Result(WINAPI*)(Arguments...)>(reinterpret_cast<void (*)()>(original));
}

template <int Tag, typename Function>
bool Redirect(HMODULE module, const char* name, Function function) {
  const FARPROC original =
      testing_support::RedirectImport(module, "KERNEL32.dll", name, StandInFor<Tag>(function));
  if (!original) return false;
  KeepOriginal<Tag>(function, original);
  return true;
}

bool RedirectByName(HMODULE module, const std::string& name) {
  if (name == "CreateFileA") return Redirect<0>(module, "CreateFileA", &::CreateFileA);
  if (name == "WriteFile") return Redirect<1>(module, "WriteFile", &::WriteFile);
  if (name == "FlushFileBuffers")
    return Redirect<2>(module, "FlushFileBuffers", &::FlushFileBuffers);
  if (name == "CloseHandle") return Redirect<3>(module, "CloseHandle", &::CloseHandle);
  if (name == "MoveFileExA") return Redirect<4>(module, "MoveFileExA", &::MoveFileExA);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const std::string when = argv[5];
  kill_point.call = std::strtol(argv[4], nullptr, 10);
  kill_point.when = when == "before" ? When::kBefore : when == "after" ? When::kAfter : When::kFail;
  platform::UniqueLibrary library(::LoadLibraryA(argv[1]));
  if (!library || !RedirectByName(library.get(), argv[3])) return 2;
  auto modify_log_file = reinterpret_cast<void(WINAPI*)(LPCSTR)>(
      reinterpret_cast<void (*)()>(::GetProcAddress(library.get(), "ModifyLogFile")));
  if (!modify_log_file) return 2;
  modify_log_file(argv[2]);
  return 0;
}
