// Running a program to its end while this thread's windows stay alive.
#include <windows.h>

#include <optional>

#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"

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
  UniqueKernelHandle process = StartProcess(command_line, static_cast<WORD>(window_style));
  if (!process) return kNotStarted;
  WaitHandlingMessages(process.get());
  return kRan;
}

}  // namespace platform::toolkit
