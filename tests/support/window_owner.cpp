// A program with one top-level window of a chosen class and title, for tests that look for, or
// close, another program's window.
//
// Usage: window_owner [options]
//   --class NAME       the window's class (default "WindowOwner")
//   --title TEXT       the window's title (default empty)
//   --hidden           the window is made but never shown
//   --no-message-loop  neither a window nor a message loop: the program only waits, so it
//                      never becomes ready for input
//   --started FILE     FILE is written at start with the program's process identifier
//   --lifetime SECONDS ends by itself after this long (default 60); it also ends when its
//                      message loop reads WM_QUIT or its window is closed
// Ends with 0 after WM_QUIT, 2 when its lifetime ran out, 1 on a bad argument.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT_PTR kLifetimeTimer = 1;

LRESULT CALLBACK OwnerWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER && wparam == kLifetimeTimer) {
    ::PostQuitMessage(2);
    return 0;
  }
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  std::string class_name = "WindowOwner";
  std::string title;
  bool hidden = false;
  bool message_loop = true;
  int lifetime_seconds = 60;
  const char* started_path = nullptr;
  for (int i = 1; i < __argc; ++i) {
    const char* option = __argv[i];
    const bool has_value = i + 1 < __argc;
    if (!std::strcmp(option, "--class") && has_value) {
      class_name = __argv[++i];
    } else if (!std::strcmp(option, "--title") && has_value) {
      title = __argv[++i];
    } else if (!std::strcmp(option, "--started") && has_value) {
      started_path = __argv[++i];
    } else if (!std::strcmp(option, "--lifetime") && has_value) {
      lifetime_seconds = std::atoi(__argv[++i]);
    } else if (!std::strcmp(option, "--hidden")) {
      hidden = true;
    } else if (!std::strcmp(option, "--no-message-loop")) {
      message_loop = false;
    } else {
      return 1;
    }
  }
  if (started_path) {
    std::FILE* started = std::fopen(started_path, "w");
    if (!started) return 1;
    std::fprintf(started, "%lu", ::GetCurrentProcessId());
    std::fclose(started);
  }
  if (!message_loop) {
    ::Sleep(static_cast<DWORD>(lifetime_seconds) * 1000);
    return 2;
  }

  WNDCLASSA window_class{};
  window_class.lpfnWndProc = OwnerWindowProcedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = class_name.c_str();
  if (!::RegisterClassA(&window_class)) return 1;
  HWND window =
      ::CreateWindowA(class_name.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 300, 100, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  if (!hidden) ::ShowWindow(window, show);
  ::SetTimer(window, kLifetimeTimer, static_cast<UINT>(lifetime_seconds) * 1000, nullptr);
  MSG message;
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  return message.message == WM_QUIT ? static_cast<int>(message.wParam) : 1;
}
