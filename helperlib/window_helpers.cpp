// RunApplication, SearchWindow, RemoveRTServerFromMemory and DestroyTarnRidgeMakerSetup:
// starting a program of the product line, and finding or closing its windows.

#include <optional>
#include <string>

#include "helperlib/insthelp.h"
#include "helperlib/window_title.h"
#include "installer/platform/win_handles.h"

namespace {

// How long a started program may take to become ready for input. Without a bound a program
// that never reads its message queue would hold the caller for ever.
constexpr DWORD kReadyForInputMilliseconds = 10000;

// How long an unready program we ended may take to be gone before the call returns.
constexpr DWORD kEndedProgramMilliseconds = 5000;

constexpr char kServerWindowClass[] = "TrServerClass";
constexpr char kSetupWindowTitle[] = "Tarn Ridge Maker Setup";

struct WindowSearch {
  std::string title;
  std::optional<DWORD> process;  // any process when empty
  HWND found = nullptr;
};

BOOL CALLBACK StopAtMatchingWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowSearch*>(context);
  if (!::IsWindowVisible(window)) return TRUE;
  if (search.process) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != *search.process) return TRUE;
  }
  // One character more than is compared, so that a longer title shows as longer.
  char title[helperlib::kLongestComparedTitle + 2] = {};
  const int length = ::GetWindowTextA(window, title, sizeof title);
  if (!helperlib::WindowTitleMatches(std::string_view(title, length > 0 ? length : 0),
                                     search.title))
    return TRUE;
  search.found = window;
  return FALSE;
}

// The first visible top-level window, in the system's order, with exactly this title (and of
// this process, when one is given); null when there is none.
HWND FindVisibleTopLevelWindow(const char* title, std::optional<DWORD> process) {
  WindowSearch search{title, process};
  ::EnumWindows(StopAtMatchingWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

extern "C" LONG WINAPI RunApplication(LPCSTR command_line) {
  try {
    if (!command_line) return 0;
    // Our own writable copy: the system may write into the command line it is handed, and
    // the caller's text is read only.
    std::string line(command_line);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMINIMIZED;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SEPARATE_WOW_VDM,
                          nullptr, nullptr, &startup, &started))
      return 0;
    platform::UniqueKernelHandle process(started.hProcess);
    platform::UniqueKernelHandle thread(started.hThread);
    const DWORD waited = ::WaitForInputIdle(process.get(), kReadyForInputMilliseconds);
    if (waited == WAIT_TIMEOUT) {
      // The caller hears 0 and so never learns of this program: it must not go on running.
      ::TerminateProcess(process.get(), 1);
      ::WaitForSingleObject(process.get(), kEndedProgramMilliseconds);
      return 0;
    }
    // A program without a message queue (a console program) fails the wait at once; it goes
    // on running, as its caller expects of a program that needs no input readiness.
    if (waited != 0) return 0;
    return static_cast<LONG>(started.dwProcessId);
  } catch (...) {
    return 0;
  }
}

extern "C" LONG WINAPI SearchWindow(LPCSTR title, LONG process_id) {
  try {
    if (!title) return 0;
    return static_cast<LONG>(reinterpret_cast<INT_PTR>(
        FindVisibleTopLevelWindow(title, static_cast<DWORD>(process_id))));
  } catch (...) {
    return 0;
  }
}

extern "C" LONG WINAPI RemoveRTServerFromMemory() {
  HWND server = ::FindWindowA(kServerWindowClass, nullptr);
  if (!server) return 0;
  // The quit message ends the server's message loop; its program ends in its own time.
  return ::PostMessageA(server, WM_QUIT, 0, 0) ? 1 : 0;
}

extern "C" LONG WINAPI DestroyTarnRidgeMakerSetup() {
  try {
    HWND setup = FindVisibleTopLevelWindow(kSetupWindowTitle, std::nullopt);
    if (!setup) return 0;
    // Only the thread that made a window can destroy it: another program's window stays.
    return ::DestroyWindow(setup) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
