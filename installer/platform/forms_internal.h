#pragma once
// What the parts of the forms toolkit share: the toolkit's state on the user-interface
// thread, the handling of handler failures, unit conversions, and small owners of GDI and
// timer handles.

#include <windows.h>

#include <exception>
#include <string>

#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/win_handles.h"

namespace forms::internal {

inline constexpr char kFormClass[] = "InstallerForm";
inline constexpr char kPictureClass[] = "InstallerPicture";

// The toolkit's state for the process: everything runs on one user-interface thread.
struct ToolkitState {
  StandIn* stand_in = nullptr;
  int screen_pointer = kDefaultPointer;
  std::exception_ptr failure;   // a handler's failure not yet rethrown
  platform::UniqueWindow hidden_owner;  // owner of the forms that stay out of the taskbar
  int box_answer = 0;           // the stand-in's answer to the message box being shown
};
ToolkitState& State();

// A window procedure keeps the failure of the code it ran (the first one while none is
// pending); the toolkit calls that handle messages rethrow it.
void KeepFailure(std::exception_ptr failure);
void RethrowPendingFailure();

// Runs an action whose window messages may fire handlers, and rethrows the failure of any it
// fired.
template <typename Action>
void RethrowingHandlerFailures(Action&& action) {
  bool pending_before = static_cast<bool>(State().failure);
  action();
  if (!pending_before) RethrowPendingFailure();
}

// windows_error: the code that the Windows call which failed left, read by the caller before
// anything else may change it.
[[noreturn]] void Fail(const std::string& description, DWORD windows_error = 0);
[[noreturn]] void FailArgument(const std::string& description);

double TwipsPerPixelX();
double TwipsPerPixelY();

std::string WindowText(HWND window);
// The object that a window of the toolkit's classes stands for: handed over at its creation
// (lpCreateParams), forgotten at its destruction.
void* WindowOwner(HWND window, UINT message, LPARAM lparam);
HFONT CreateFontHandle(const Font& font);
void HandleMessage(MSG& message);

struct DeviceContextTraits {  // CreateCompatibleDC
  static HDC Invalid() { return nullptr; }
  static bool IsValid(HDC dc) { return dc != nullptr; }
  static void Close(HDC dc) { ::DeleteDC(dc); }
};
using UniqueDeviceContext = platform::UniqueOwner<HDC, DeviceContextTraits>;

// GetDC and ReleaseDC of a window (null: the screen).
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {
    if (!dc_) Fail("cannot get a device context to draw on");
  }
  ~WindowDc() { ::ReleaseDC(window_, dc_); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context for a scope.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~Selected() { ::SelectObject(dc_, previous_); }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// BeginPaint and EndPaint.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
  ~PaintScope() { ::EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }
  const RECT& area() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// A thread timer (no window) with a callback, killed when the scope ends.
class ThreadTimer {
 public:
  ThreadTimer(UINT milliseconds, TIMERPROC callback)
      : id_(::SetTimer(nullptr, 0, milliseconds, callback)) {
    if (!id_) {
      const DWORD error = ::GetLastError();
      Fail("cannot start a timer", error);
    }
  }
  ~ThreadTimer() { ::KillTimer(nullptr, id_); }
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;

 private:
  UINT_PTR id_;
};

}  // namespace forms::internal
