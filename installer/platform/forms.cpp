#include "installer/platform/forms.h"

#include "installer/platform/setup_error.h"

namespace forms {
namespace {

constexpr char kFormClass[] = "InstallerForm";
int screen_pointer = kDefaultPointer;

int TwipsToPixelsX(int twips) {
  HDC screen = GetDC(nullptr);
  int pixels = MulDiv(twips, GetDeviceCaps(screen, LOGPIXELSX), 1440);
  ReleaseDC(nullptr, screen);
  return pixels;
}

int TwipsToPixelsY(int twips) {
  HDC screen = GetDC(nullptr);
  int pixels = MulDiv(twips, GetDeviceCaps(screen, LOGPIXELSY), 1440);
  ReleaseDC(nullptr, screen);
  return pixels;
}

void RegisterFormClass() {
  WNDCLASSA existing;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (GetClassInfoA(instance, kFormClass, &existing)) return;
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = instance;
  window_class.hCursor = nullptr;  // the pointer is set on WM_SETCURSOR from the screen's pointer
  window_class.lpszClassName = kFormClass;
  if (!RegisterClassA(&window_class)) throw platform::SetupError(platform::kErrorInternal, "cannot register the form class");
}

HCURSOR CursorOf(int pointer) {
  return LoadCursor(nullptr, pointer == kHourglassPointer ? IDC_WAIT : IDC_ARROW);
}

}  // namespace

Form::Form(FormDescription description) : description_(std::move(description)) {}

Form::~Form() = default;

void Form::Load() {
  if (loaded()) return;
  RegisterFormClass();
  DWORD style = description_.borderless ? WS_POPUP : (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_BORDER);
  DWORD extended = description_.show_in_taskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
  background_brush_.reset(CreateSolidBrush(description_.back_colour));
  RECT place{TwipsToPixelsX(description_.left), TwipsToPixelsY(description_.top), 0, 0};
  place.right = place.left + TwipsToPixelsX(description_.width);
  place.bottom = place.top + TwipsToPixelsY(description_.height);
  if (description_.maximised) {
    // A maximised form covers the screen, with or without a window manager to maximise it.
    place = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  window_.reset(CreateWindowExA(extended, kFormClass, description_.caption.c_str(), style,
                                place.left, place.top, place.right - place.left,
                                place.bottom - place.top, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr));
  if (!window_) throw platform::SetupError(platform::kErrorInternal, "cannot create the window of " + description_.name);
  SetWindowLongPtrA(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Form::WindowProcedure));
  OnLoad();
}

void Form::Show() {
  Load();
  ShowWindow(window_.get(), description_.maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
}

void Form::Hide() {
  if (loaded()) ShowWindow(window_.get(), SW_HIDE);
}

void Form::Unload() {
  window_.reset();
  background_brush_.reset();
}

void Form::Refresh() {
  if (!loaded()) return;
  InvalidateRect(window_.get(), nullptr, TRUE);
  UpdateWindow(window_.get());
}

bool Form::visible() const { return loaded() && IsWindowVisible(window_.get()); }

void Form::SetCaption(const std::string& caption) {
  description_.caption = caption;
  if (loaded()) SetWindowTextA(window_.get(), caption.c_str());
}

LRESULT CALLBACK Form::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(window, &area);
      FillRect(reinterpret_cast<HDC>(wparam), &area,
               static_cast<HBRUSH>(form->background_brush_.get()));
      return 1;
    }
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(CursorOf(screen_pointer));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      // Closing goes through the program's own exit routine, never straight to the window.
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

int ScreenMousePointer() { return screen_pointer; }

void SetScreenMousePointer(int pointer) {
  screen_pointer = pointer;
  SetCursor(CursorOf(pointer));
}

int ScreenWidthTwips() {
  HDC screen = GetDC(nullptr);
  int twips = MulDiv(GetSystemMetrics(SM_CXSCREEN), 1440, GetDeviceCaps(screen, LOGPIXELSX));
  ReleaseDC(nullptr, screen);
  return twips;
}

int ScreenHeightTwips() {
  HDC screen = GetDC(nullptr);
  int twips = MulDiv(GetSystemMetrics(SM_CYSCREEN), 1440, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  return twips;
}

}  // namespace forms
