// Running a program to its end while this thread's windows stay alive.
#include <windows.h>

#include <optional>
#include <vector>

#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"

namespace platform::toolkit {
namespace {

constexpr long kRan = -1;
constexpr long kNotStarted = 0;

// Dispatches what is queued. A WM_QUIT taken off the queue is kept for the caller's own loop.
void HandlePendingMessages(std::optional<WPARAM>& quit) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = message.wParam;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// Waits for the process to end, handling this thread's window messages meanwhile so that its
// windows repaint and answer. The queue is emptied before each wait: the wait only wakes for
// messages that arrive after it began.
void WaitHandlingMessages(HANDLE process) {
  std::optional<WPARAM> quit;
  for (;;) {
    HandlePendingMessages(quit);
    DWORD wait = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) break;
    if (wait == WAIT_FAILED) {
      WaitForSingleObject(process, INFINITE);
      break;
    }
  }
  // Re-posted only now: a quit flag set during the wait would wake it again and again.
  if (quit) PostQuitMessage(static_cast<int>(*quit));
}

}  // namespace

long RunToCompletion(const std::string& command_line, int window_style) {
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');  // CreateProcessA may write into the command line
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(window_style);
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started))
    return kNotStarted;
  UniqueKernelHandle process(started.hProcess);
  UniqueKernelHandle thread(started.hThread);
  WaitHandlingMessages(process.get());
  return kRan;
}

}  // namespace platform::toolkit
