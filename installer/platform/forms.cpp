#include "installer/platform/forms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "installer/platform/forms_internal.h"

namespace forms {
namespace internal {

ToolkitState& State() {
  static ToolkitState state;
  return state;
}

void RethrowPendingFailure() {
  // The slot is emptied before the throw, so one failure is reported once and does not stop the
  // next loop too.
  if (std::exception_ptr failure = std::exchange(State().failure, nullptr))
    std::rethrow_exception(failure);
}

void KeepFailure(std::exception_ptr failure) {
  // The first failure wins; one that follows before it has been rethrown is dropped.
  if (!State().failure) State().failure = std::move(failure);
}

void Fail(const std::string& description, DWORD windows_error) {
  throw platform::SetupError(platform::kErrorInternal, description, windows_error);
}

void FailArgument(const std::string& description) {
  throw platform::SetupError(platform::kErrorInvalidArgument, description);
}

double TwipsPerPixelX() {
  // There are 1440 twips to the inch, so a screen of 96 pixels per inch gives 15 twips per pixel.
  // The value is read once and kept for the life of the process.
  static const double twips = [] {
    WindowDc screen(nullptr);
    return 1440.0 / GetDeviceCaps(screen.get(), LOGPIXELSX);
  }();
  return twips;
}

double TwipsPerPixelY() {
  static const double twips = [] {
    WindowDc screen(nullptr);
    return 1440.0 / GetDeviceCaps(screen.get(), LOGPIXELSY);
  }();
  return twips;
}

// CreateWindowExA's last argument arrives with WM_NCCREATE and is stored in the window. Messages
// that come before it yield null. At WM_NCDESTROY the owner is returned one last time and the
// stored pointer cleared.
void* WindowOwner(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* creating = reinterpret_cast<CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating->lpCreateParams));
  }
  auto* owner = reinterpret_cast<void*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  return owner;
}

std::string WindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  // One more than the length, because GetWindowTextA also writes a terminating zero. The reported
  // length can be larger than the text, so the string is cut to what was really copied.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int copied = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

HFONT CreateFontHandle(const Font& font) {
  WindowDc screen(nullptr);
  LOGFONTA description{};
  // A negative height asks for the height of the characters, without the leading of the cell. 8
  // points at 96 pixels per inch are 8 * 96 / 72 = 10.67, so -11.
  description.lfHeight = -static_cast<LONG>(std::lround(font.size * GetDeviceCaps(screen.get(), LOGPIXELSY) / 72.0));
  description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  description.lfItalic = font.italic ? TRUE : FALSE;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfQuality = DEFAULT_QUALITY;
  // A name too long for the field is cut to LF_FACESIZE - 1 characters and still ends in a zero.
  lstrcpynA(description.lfFaceName, font.name.c_str(), LF_FACESIZE);
  HFONT handle = CreateFontIndirectA(&description);
  if (!handle) Fail("cannot create the font " + font.name);
  return handle;
}

namespace {

// Climbs from a control, perhaps inside a frame, to the window that holds it. A message for no
// window has a null handle and gives null.
HWND TopLevelOf(HWND window) {
  while (window && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
  return window;
}

bool IsFormWindow(HWND window) {
  // Room for one character more than the name, so that a longer class name beginning with
  // kFormClass is not cut down to an equal one.
  char class_name[sizeof kFormClass + 1] = {};
  GetClassNameA(window, class_name, sizeof class_name);
  return lstrcmpA(class_name, kFormClass) == 0;
}

}  // namespace

// The keys of a dialog (Tab, Enter, Esc, mnemonics) work on every form.
void HandleMessage(MSG& message) {
  HWND form = TopLevelOf(message.hwnd);
  // When IsDialogMessageA returns true it has already translated and dispatched the message;
  // dispatching it again would handle it twice.
  if (form && IsFormWindow(form) && IsDialogMessageA(form, &message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

}  // namespace internal

using namespace internal;

namespace {

constexpr int kFirstControlId = 100;  // above the dialog manager's IDOK and IDCANCEL

HCURSOR CursorOf(int pointer) {
  return LoadCursor(nullptr, pointer == kHourglassPointer ? IDC_WAIT : IDC_ARROW);
}

void RegisterFormClass(WNDPROC procedure) {
  WNDCLASSA existing;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // A second registration of the same class would fail, so one that is there is kept, with the
  // procedure it was given.
  if (GetClassInfoA(instance, kFormClass, &existing)) return;
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = nullptr;  // set on WM_SETCURSOR from the screen's pointer
  window_class.lpszClassName = kFormClass;
  if (!RegisterClassA(&window_class)) {
    // Read before Fail's argument is built, since making the string may call Windows and change
    // the last error.
    const DWORD error = GetLastError();
    Fail("cannot register the form window class", error);
  }
}

// An owned window gets no taskbar button of its own, so forms that are not to appear there are
// owned by this window, which is never shown. It is made at the first need and shared by them.
HWND HiddenOwner() {
  platform::UniqueWindow& owner = State().hidden_owner;
  if (!owner)
    owner.reset(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr));
  if (!owner) {
    const DWORD error = GetLastError();
    Fail("cannot create the owner window of the forms", error);
  }
  return owner.get();
}

DWORD StyleOf(const FormDescription& design) {
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  switch (design.border) {
    case BorderStyle::kNone:
      // Returns before the title bar is looked at: a form without a border gets no caption and no
      // buttons, whatever the other fields say.
      return style;
    case BorderStyle::kFixedSingle:
      style |= WS_BORDER;
      break;
    case BorderStyle::kSizable:
      style |= WS_THICKFRAME;
      break;
    case BorderStyle::kFixedDialog:
      style |= WS_DLGFRAME;
      break;
  }
  if (design.title_bar) {
    style |= WS_CAPTION;
    if (design.control_box) style |= WS_SYSMENU;
    if (design.min_button) style |= WS_MINIMIZEBOX;
    if (design.max_button) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

DWORD ExtendedStyleOf(const FormDescription& design);

// The whole window's size in twips, as the description gives it or made from its interior.
SIZE DesignWindowSize(const FormDescription& design) {
  if (!design.size_is_interior) return SIZE{design.width, design.height};
  // Growing an empty interior leaves the thickness of the frame alone. A frame 6 pixels wide and
  // 28 high in all, at 15 twips per pixel, adds 90 and 420 twips to the interior.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, StyleOf(design), FALSE, ExtendedStyleOf(design));
  auto twips = [](LONG pixels, double twips_per_pixel) {
    return static_cast<LONG>(std::lround(pixels * twips_per_pixel));
  };
  return SIZE{design.width + twips(frame.right - frame.left, TwipsPerPixelX()),
              design.height + twips(frame.bottom - frame.top, TwipsPerPixelY())};
}

DWORD ExtendedStyleOf(const FormDescription& design) {
  DWORD style = design.show_in_taskbar ? WS_EX_APPWINDOW : 0;
  if (design.border == BorderStyle::kFixedDialog) style |= WS_EX_DLGMODALFRAME;
  return style;
}

COLORREF BackColourOf(const FormDescription& design) {
  return design.back_colour.value_or(GetSysColor(COLOR_BTNFACE));
}

struct DisabledWindows {
  HWND keep;
  std::vector<HWND> windows;
};

BOOL CALLBACK DisableOtherWindow(HWND window, LPARAM context) {
  auto* disabled = reinterpret_cast<DisabledWindows*>(context);
  // A window that is disabled already is not recorded. With one modal form above another, the end
  // of the inner show therefore leaves disabled what the outer one had disabled.
  if (window != disabled->keep && IsWindowVisible(window) && IsWindowEnabled(window)) {
    EnableWindow(window, FALSE);
    disabled->windows.push_back(window);
  }
  return TRUE;
}

}  // namespace

// While a form is shown modally: the other windows of the program are disabled, and the
// window that was active before gets the activation back at the end.
struct Form::ModalShow {
  // The form must be loaded, as its window is the one kept enabled. The active window is noted
  // before anything is disabled, which could move the activation.
  explicit ModalShow(Form& shown) : form(shown), previously_active(GetActiveWindow()) {
    disabled.keep = form.window();
    EnumThreadWindows(GetCurrentThreadId(), DisableOtherWindow, reinterpret_cast<LPARAM>(&disabled));
    form.modal_ = this;
  }
  // Does nothing after an earlier End, because active() is false by then.
  ~ModalShow() { End(); }
  ModalShow(const ModalShow&) = delete;
  ModalShow& operator=(const ModalShow&) = delete;

  bool active() const { return form.modal_ == this; }
  void End() {
    if (!active()) return;
    // Cleared first: enabling and activating windows sends messages, and a handler that hides or
    // unloads the form must find the show over and not end it a second time.
    form.modal_ = nullptr;
    for (HWND window : disabled.windows)
      if (IsWindow(window)) EnableWindow(window, TRUE);
    // Comes after the enabling, because the window that was active is usually among those this
    // show disabled. It may also have been closed or hidden meanwhile.
    if (previously_active && previously_active != form.window() && IsWindow(previously_active) &&
        IsWindowVisible(previously_active))
      SetActiveWindow(previously_active);
  }

  Form& form;
  HWND previously_active;
  DisabledWindows disabled;
};

// Makes the control objects but no windows; those wait for Load. The controls are made one at a
// time in the order of the description, which MakeControl depends on.
Form::Form(FormDescription description)
    : design_(std::move(description)),
      caption_(design_.caption),
      left_(design_.left),
      top_(design_.top),
      width_(DesignWindowSize(design_).cx),
      height_(DesignWindowSize(design_).cy),
      drawing_(design_.drawing, design_.fore_colour, BackColourOf(design_), design_.font) {
  for (const ControlDescription& control : design_.controls)
    controls_.push_back(MakeControl(control));
  drawing_.SetDesignInterior(DesignInterior());
}

// Controls are only ever appended, and those added after Load go again at Unload, so the
// count gives every control an id of its own.
std::unique_ptr<Control> Form::MakeControl(ControlDescription description) {
  // Names are compared without regard to case, as in Find, so "ok" and "OK" in one form are
  // refused here and a lookup has one answer.
  for (const auto& existing : controls_)
    if (lstrcmpiA(existing->name().c_str(), description.name.c_str()) == 0)
      FailArgument("form " + design_.name + " has two controls named " + description.name);
  // Find searches the controls made so far and throws when the name is not among them, so a frame
  // has to be described before the controls inside it.
  if (!description.container.empty() && Find(description.container).type() != ControlType::kFrame)
    FailArgument("the container " + description.container + " of " + description.name +
                 " is not a frame");
  // With three controls present, which have 100 to 102, the next one gets 103.
  int id = kFirstControlId + static_cast<int>(controls_.size());
  return std::make_unique<Control>(*this, std::move(description), id);
}

Control& Form::AddControl(ControlDescription description) {
  // The control's window is created at once, so the form's window must exist. A control added here
  // lasts until the form is destroyed and is not made again by the next Load.
  if (!loaded())
    FailArgument("form " + design_.name + " is not loaded: no control " + description.name +
                 " can be added to it");
  controls_.push_back(MakeControl(std::move(description)));
  // The vector holds pointers, so this reference outlives later additions; Destroy ends it.
  Control& added = *controls_.back();
  try {
    added.Create(window());
  } catch (...) {
    // The form is left with the controls it had before the call, and the name is free again.
    controls_.pop_back();
    throw;
  }
  // Last in the Tab order, as if it had been described last.
  if (added.window())
    SetWindowPos(added.window(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return added;
}

// Goes straight to Destroy, so on_query_unload is not asked and cannot refuse.
Form::~Form() { Destroy(); }

// The window's size in whole pixels less the frame, never below zero. 4500 twips at 15 per pixel
// are 300 pixels, and a frame of 6 leaves 294.
SIZE Form::DesignInterior() const {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, StyleOf(design_), FALSE, ExtendedStyleOf(design_));
  double width_px = design_.maximised ? GetSystemMetrics(SM_CXSCREEN) : width_ / TwipsPerPixelX();
  double height_px = design_.maximised ? GetSystemMetrics(SM_CYSCREEN) : height_ / TwipsPerPixelY();
  return SIZE{std::max(0L, std::lround(width_px) - (frame.right - frame.left)),
              std::max(0L, std::lround(height_px) - (frame.bottom - frame.top))};
}

void Form::Load() {
  // A form that is loaded stays as it is, and on_load does not run a second time.
  if (loaded()) return;
  RegisterFormClass(&Form::WindowProcedure);
  Surface::RegisterWindowClass();
  RECT place{static_cast<LONG>(std::lround(left_ / TwipsPerPixelX())),
             static_cast<LONG>(std::lround(top_ / TwipsPerPixelY())), 0, 0};
  place.right = place.left + static_cast<LONG>(std::lround(width_ / TwipsPerPixelX()));
  place.bottom = place.top + static_cast<LONG>(std::lround(height_ / TwipsPerPixelY()));
  if (design_.maximised) {
    // A maximised form covers the screen, with or without a window manager to maximise it.
    place = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  HWND owner = design_.show_in_taskbar ? nullptr : HiddenOwner();
  // The form itself goes along as the creation parameter, for WindowOwner to store. Until window_
  // is set below, loaded() is false and WindowProcedure leaves the messages of the creation to
  // Windows.
  HWND created = CreateWindowExA(ExtendedStyleOf(design_), kFormClass, caption_.c_str(),
                                 StyleOf(design_), place.left, place.top, place.right - place.left,
                                 place.bottom - place.top, owner, nullptr,
                                 GetModuleHandleA(nullptr), this);
  if (!created) {
    const DWORD error = GetLastError();
    Fail("cannot create the window of " + design_.name, error);
  }
  // Set before the controls are made: they need a loaded form, and Destroy in the handler below
  // would otherwise return without doing anything.
  window_.reset(created);
  try {
    // The larger of screen and window on each axis: a window of 1100 by 500 on a screen of 1024 by
    // 768 gives 1100 by 768.
    drawing_.Attach(created, SIZE{std::max<LONG>(GetSystemMetrics(SM_CXSCREEN), place.right - place.left),
                                  std::max<LONG>(GetSystemMetrics(SM_CYSCREEN), place.bottom - place.top)});
    for (auto& control : controls_) control->Create(created);
  } catch (...) {
    Destroy();  // no half-made form stays loaded
    throw;
  }
  // The windows' order is the description's: the Tab order and the mnemonics follow it.
  HWND previous = HWND_TOP;
  for (auto& control : controls_) {
    // A control without a window is passed over. Its null handle as previous would mean HWND_TOP,
    // and the order would start again at the front.
    if (!control->window()) continue;
    SetWindowPos(control->window(), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control->window();
  }
  // Runs when the window and its controls stand, outside the try: an exception from it leaves the
  // form loaded. The handler may add controls or unload the form, so callers look at loaded()
  // again.
  if (on_load) on_load();
}

void Form::Show() {
  Load();
  if (!loaded()) return;  // its Load handler unloaded it
  ShowWindow(window(), ShowCommand());
  // The focus stays where it is when a control of this form has it, as when Show is called on a
  // form already in use.
  if (!IsChild(window(), GetFocus())) FocusFirstControl();
}

void Form::ShowModal() {
  // A failure left from earlier is thrown before anything is shown; otherwise the loop below would
  // stop at once because of it.
  RethrowPendingFailure();
  if (modal()) Fail("form " + design_.name + " is shown modally already");
  Load();
  if (!loaded()) return;  // its Load handler unloaded it
  // Made after Load, because it needs the window and must also catch windows that the Load handler
  // opened.
  ModalShow modal(*this);
  try {
    ShowWindow(window(), ShowCommand());
    SetActiveWindow(window());
    FocusFirstControl();
    RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (StandIn* stand_in = State().stand_in) {
      // Painting only: the stand-in acts first, before any input. The wait is the window
      // system's own, which also puts what was painted on the screen. What is pending is
      // painted at least once, so that even a form that is not kept up is seen whole.
      const unsigned display = stand_in->DisplayMilliseconds();
      for (DWORD shown = GetTickCount();;) {
        MSG paint;
        while (PeekMessageA(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&paint);
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 milliseconds.
        if (GetTickCount() - shown >= display) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_PAINT);
      }
      while (modal.active() && visible() && stand_in->ActOn(*this)) {
        DoEvents();
      }
    }
    MSG message;
    // Tested before each GetMessageA, which would otherwise wait for input to a form that a
    // handler has just hidden or unloaded. The Form object must outlive the loop, since
    // modal.active() reads it.
    while (modal.active() && visible() && !State().failure) {
      BOOL got = GetMessageA(&message, nullptr, 0, 0);
      if (got == 0) {  // the program is asked to end: leave that to the outer loop
        PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      if (got == -1) {
        const DWORD error = GetLastError();
        Fail("cannot read the window messages of " + design_.name, error);
      }
      HandleMessage(message);
    }
    RethrowPendingFailure();
  } catch (...) {
    // The other windows are enabled before this one is hidden, for the reason given in Hide.
    modal.End();
    if (loaded()) ShowWindow(window(), SW_HIDE);
    throw;
  }
}

int Form::ShowCommand() const { return design_.maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL; }

void Form::EndModal() {
  if (modal_) modal_->End();
}

void Form::Hide() {
  if (!loaded()) return;
  // Must come before the hiding: while the program's other windows are still disabled, Windows
  // would give the activation to a window of another program.
  EndModal();
  ShowWindow(window(), SW_HIDE);
}

// False means that the handler refused and the form is still loaded; a form that was not loaded
// counts as unloaded.
bool Form::Unload() {
  if (!loaded()) return true;
  bool cancel = false;
  if (on_query_unload) on_query_unload(kUnloadByProgram, cancel);
  if (cancel) return false;
  Destroy();
  return true;
}

void Form::Destroy() {
  if (!loaded()) return;
  EndModal();
  // Destroying the window sends messages back into WindowProcedure. With window_ empty they get
  // the default treatment, and a nested Destroy returns at once.
  platform::UniqueWindow dying = std::move(window_);  // loaded() is false from here on
  dying.reset();  // the controls' windows go with it
  for (auto& control : controls_) control->Destroy();
  // The constructor made one control per description, in order, so those from that count on were
  // added later: with five described and two added, the last two go.
  controls_.erase(controls_.begin() + static_cast<std::ptrdiff_t>(design_.controls.size()),
                  controls_.end());
  drawing_.Detach();
  // Caption, place and size return to the design, so changes made while loaded are lost. What is
  // set from here on, without a window, is used by the next Load.
  caption_ = design_.caption;
  left_ = design_.left;
  top_ = design_.top;
  width_ = DesignWindowSize(design_).cx;
  height_ = DesignWindowSize(design_).cy;
  drawing_.SetDesignInterior(DesignInterior());
  // Both may refer to a control or window that is now gone.
  focus_on_show_ = nullptr;
  focus_when_deactivated_ = nullptr;
}

// Differs from Unload in the reason the handler is given, and in that a refusal is not reported to
// the caller.
void Form::CloseByUser() {
  bool cancel = false;
  if (on_query_unload) on_query_unload(kUnloadByUser, cancel);
  if (!cancel) Destroy();
}

void Form::Refresh() {
  if (!loaded()) return;
  RedrawWindow(window(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

bool Form::visible() const { return loaded() && IsWindowVisible(window()); }

void Form::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (loaded()) SetWindowTextA(window(), caption.c_str());
}

// While loaded the window is asked, since a person may have moved it. The answer is in whole
// pixels: a Move to 100 twips at 15 per pixel lands on pixel 7 and reads back as 105.
double Form::left() const {
  if (!loaded()) return left_;
  RECT place;
  GetWindowRect(window(), &place);
  return place.left * TwipsPerPixelX();
}

double Form::top() const {
  if (!loaded()) return top_;
  RECT place;
  GetWindowRect(window(), &place);
  return place.top * TwipsPerPixelY();
}

double Form::width() const {
  if (!loaded()) return width_;
  RECT place;
  GetWindowRect(window(), &place);
  return (place.right - place.left) * TwipsPerPixelX();
}

double Form::height() const {
  if (!loaded()) return height_;
  RECT place;
  GetWindowRect(window(), &place);
  return (place.bottom - place.top) * TwipsPerPixelY();
}

void Form::Move(double left, double top) {
  // Stored even without a window, since Load places the new window from these.
  left_ = left;
  top_ = top;
  if (loaded())
    SetWindowPos(window(), nullptr, static_cast<int>(std::lround(left / TwipsPerPixelX())),
                 static_cast<int>(std::lround(top / TwipsPerPixelY())), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Resize(double width, double height) {
  width_ = width;
  height_ = height;
  // After the two assignments, because DesignInterior computes from width_ and height_.
  drawing_.SetDesignInterior(DesignInterior());
  if (loaded())
    SetWindowPos(window(), nullptr, 0, 0, static_cast<int>(std::lround(width / TwipsPerPixelX())),
                 static_cast<int>(std::lround(height / TwipsPerPixelY())),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Never returns null: an unknown name throws from FailArgument, so callers use the result without
// a test.
Control& Form::Find(const std::string& name) const {
  for (const auto& control : controls_)
    if (lstrcmpiA(control->name().c_str(), name.c_str()) == 0) return *control;
  FailArgument("form " + design_.name + " has no control named " + name);
}

Control& Form::control(const std::string& name) { return Find(name); }
const Control& Form::control(const std::string& name) const { return Find(name); }

Control* Form::ControlById(int id) {
  for (auto& control : controls_)
    if (control->id_ == id) return control.get();
  return nullptr;
}

// The button that Enter (the default) or Esc (the cancel button) presses, when it can be.
Control* Form::ActiveButton(bool is_default) {
  for (auto& control : controls_) {
    const ControlDescription& design = control->design_;
    // The first button marked for the role decides. If it is hidden or disabled the answer is
    // null, and no later button takes its place.
    if (design.type == ControlType::kButton && (is_default ? design.is_default : design.is_cancel))
      return control->window() && IsWindowVisible(control->window()) &&
                     IsWindowEnabled(control->window())
                 ? control.get()
                 : nullptr;
  }
  return nullptr;
}

void Form::FocusFirstControl() {
  if (!visible()) return;
  // A control chosen to get the focus is used once. The choice is cleared before SetFocus is
  // called, as that sends messages that can lead back here, and it is dropped when the control
  // cannot take the focus.
  if (focus_on_show_ && focus_on_show_->window() && IsWindowVisible(focus_on_show_->window()) &&
      IsWindowEnabled(focus_on_show_->window())) {
    ::SetFocus(std::exchange(focus_on_show_, nullptr)->window());
    return;
  }
  focus_on_show_ = nullptr;
  // Null when no control can be reached with Tab; the focus then stays where it is.
  if (HWND first = GetNextDlgTabItem(window(), nullptr, FALSE)) ::SetFocus(first);
}

void Form::Paint() {
  PaintScope paint(window());
  drawing_.PaintBacking(paint.dc(), paint.area());
  // Drawn over the backing in the order of the description, so a later graphic covers an earlier
  // one.
  for (const auto& control : controls_) control->PaintGraphic(paint.dc());
}

LRESULT CALLBACK Form::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* form = static_cast<Form*>(WindowOwner(window, message, lparam));
  if (!form || !form->loaded()) return DefWindowProcA(window, message, wparam, lparam);
  try {
    return form->Handle(message, wparam, lparam);
  } catch (...) {
    // An exception must not travel through the window system that called this procedure, so it
    // waits here until the running loop rethrows it.
    KeepFailure(std::current_exception());
    return 0;
  }
}

LRESULT Form::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      drawing_.EraseBackground(reinterpret_cast<HDC>(wparam));
      // Nonzero tells Windows that the background is done and needs no further erasing.
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SETCURSOR:
      // A pointer set for the whole screen comes first, also over the controls, whose default
      // handling passes this message up to the form.
      if (State().screen_pointer != kDefaultPointer) {
        SetCursor(CursorOf(State().screen_pointer));
        return TRUE;
      }
      // Over a control, wparam is the control's window; the default handling then lets it set its
      // own pointer, such as the bar of a text box.
      if (reinterpret_cast<HWND>(wparam) == window() && LOWORD(lparam) == HTCLIENT) {
        SetCursor(CursorOf(kDefaultPointer));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      if (Control* control = ControlById(GetDlgCtrlID(reinterpret_cast<HWND>(lparam)))) {
        auto dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, control->text_colour());
        SetBkColor(dc, control->design_.back_colour.value_or(drawing_.back_colour()));
        // Windows fills the control's background with this brush and does not delete it.
        return reinterpret_cast<LRESULT>(control->back_brush());
      }
      break;
    case DM_GETDEFID:
      if (Control* button = ActiveButton(true)) return MAKELRESULT(button->id_, DC_HASDEFID);
      // With no default button reported, the dialog manager sends IDOK for Enter, which WM_COMMAND
      // below handles.
      return 0;
    case WM_COMMAND: {
      int id = LOWORD(wparam);
      if (id == IDOK || id == IDCANCEL) {  // Enter without a default button, or Esc
        if (Control* button = ActiveButton(id == IDOK)) button->Clicked(true);
      } else if (Control* control = ControlById(id)) {
        control->Notified(HIWORD(wparam));
      }
      return 0;
    }
    case WM_CLOSE:
      CloseByUser();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // On the next activation the default handling gives the focus to the form itself, and
        // WM_SETFOCUS passes it on to this window. A focus outside the form leaves the earlier
        // choice in place.
        if (focus && IsChild(window(), focus)) focus_when_deactivated_ = focus;
      }
      break;
    case WM_SETFOCUS:
      // The form passes the focus on to the control that had it, or to the first one.
      if (focus_when_deactivated_ && IsWindow(focus_when_deactivated_) &&
          IsChild(window(), focus_when_deactivated_) && IsWindowEnabled(focus_when_deactivated_)) {
        ::SetFocus(focus_when_deactivated_);
      } else {
        FocusFirstControl();
      }
      return 0;
  }
  return DefWindowProcA(window(), message, wparam, lparam);
}

namespace {

// The controls a person types into or chooses in.
bool TakesValue(ControlType type) {
  switch (type) {
    case ControlType::kTextBox:
    case ControlType::kCheckBox:
    case ControlType::kListBox:
    case ControlType::kComboBox:
    case ControlType::kDriveList:
    case ControlType::kDirList:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Names what can be filled in or pressed, in the order of the controls. Labels and frames are left
// out, though ControlValue still reads their text.
std::vector<std::string> Form::ControlNames() const {
  std::vector<std::string> names;
  for (const auto& control : controls_)
    if (TakesValue(control->type()) || control->type() == ControlType::kButton)
      names.push_back(control->name());
  return names;
}

std::string Form::ControlKind(const std::string& name) const {
  switch (Find(name).type()) {
    case ControlType::kLabel: return "label";
    case ControlType::kButton: return "button";
    case ControlType::kTextBox: return "textbox";
    case ControlType::kCheckBox: return "checkbox";
    case ControlType::kListBox: return "listbox";
    case ControlType::kComboBox: return "combobox";
    case ControlType::kPictureBox: return "picturebox";
    case ControlType::kShape: return "shape";
    case ControlType::kLine: return "line";
    case ControlType::kImage: return "image";
    case ControlType::kFrame: return "frame";
    case ControlType::kDriveList: return "drivelist";
    case ControlType::kDirList: return "dirlist";
  }
  return "";
}

std::string Form::ControlValue(const std::string& name) const {
  const Control& control = Find(name);
  switch (control.type()) {
    case ControlType::kCheckBox:
      return std::to_string(control.value());
    // No break is needed after these, as FailArgument throws.
    case ControlType::kPictureBox:
    case ControlType::kShape:
    case ControlType::kLine:
    case ControlType::kImage:
      FailArgument(name + " of " + design_.name + " has no value");
    default:
      return control.text();
  }
}

// Each refusal is an exception saying which control and why. The kind of control is checked first,
// then its state, and last whether the value fits it.
void Form::SetControlValue(const std::string& name, const std::string& value) {
  Control& control = Find(name);
  const std::string where = name + " of " + design_.name;
  if (control.type() == ControlType::kButton)
    FailArgument(where + " is a button: it is pressed, it takes no value");
  if (!TakesValue(control.type())) FailArgument(where + " takes no value");
  if (!loaded()) FailArgument(where + " takes no value: the form is not loaded");
  // Comes before the tests for hidden and disabled, so asking for "1" on a disabled check box that
  // is at 1 succeeds.
  if (ControlValue(name) == value) return;  // nothing for a person to do
  // The second test also covers the windows around the control: one inside a hidden frame cannot
  // be seen although it is not hidden itself.
  if (!control.visible() || !IsWindowVisible(control.window()))
    FailArgument(where + " is hidden: it cannot take the value '" + value + "'");
  if (!control.enabled() || !IsWindowEnabled(control.window()))
    FailArgument(where + " is disabled: it cannot take the value '" + value + "'");
  switch (control.type()) {
    case ControlType::kTextBox:
      // A limit of 0 means none. With a limit of 8, a value of nine characters is refused whole,
      // not cut.
      if (control.design_.max_length > 0 && value.size() > static_cast<std::size_t>(control.design_.max_length))
        FailArgument(where + " takes at most " + std::to_string(control.design_.max_length) +
                     " characters: '" + value + "' is longer");
      control.SetText(value);
      return;
    case ControlType::kCheckBox:
      if (value != "0" && value != "1")
        FailArgument(where + " is a check box: its value is 0 or 1, not '" + value + "'");
      control.SetValue(value == "1" ? 1 : 0);
      return;
    case ControlType::kDriveList:
      control.SetDrive(value);
      return;
    case ControlType::kDirList:
      control.SetPath(value);
      return;
    case ControlType::kComboBox:
      if (control.design_.combo_style == ComboStyle::kEditable) {
        // Text that equals an item selects it, so that the list index follows; other text is
        // entered as typed.
        for (int i = 0; i < control.ItemCount(); ++i)
          if (control.Item(i) == value) return control.SetListIndex(i);
        control.SetText(value);
        return;
      }
      [[fallthrough]];
    default:
      // The match is exact, including case, and the first of several equal items is chosen.
      for (int i = 0; i < control.ItemCount(); ++i)
        if (control.Item(i) == value) return control.SetListIndex(i);
      FailArgument(where + " has no item '" + value + "'");
  }
}

void Form::Press(const std::string& button) {
  Control& control = Find(button);
  const std::string where = button + " of " + design_.name;
  if (control.type() != ControlType::kButton) FailArgument(where + " is not a button");
  if (!control.window() || !IsWindowVisible(control.window()))
    FailArgument(where + " cannot be pressed: it is not shown");
  if (!IsWindowEnabled(control.window())) FailArgument(where + " cannot be pressed: it is disabled");
  // Called directly and not by a message, so an exception that leaves Clicked reaches the caller
  // of Press without going through KeepFailure.
  control.Clicked(false);
}

namespace {

BOOL CALLBACK CollectModelessForm(HWND window, LPARAM forms) {
  // Forms that a modal show has disabled fail the last test and are not offered.
  if (IsFormWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window))
    reinterpret_cast<std::vector<HWND>*>(forms)->push_back(window);
  return TRUE;
}

// The stand-in is told of each modeless form that a person could use now; a modal form keeps
// the others disabled while it is shown.
void ShowModelessFormsToStandIn(StandIn& stand_in) {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), CollectModelessForm, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    // What the stand-in did to an earlier form may have closed this one.
    if (!IsWindow(window) || !IsWindowVisible(window)) continue;
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // The modal form is enabled and so is in the list, but it is left to ActOn in ShowModal. The
    // window's stored pointer is the form that WindowOwner put there.
    if (form && form->loaded() && !form->modal()) stand_in.BetweenEvents(*form);
  }
}

}  // namespace

// Handles what is waiting and returns without blocking. Handlers run inside this call, so a form
// may be gone when it returns.
void DoEvents() {
  if (StandIn* stand_in = State().stand_in) ShowModelessFormsToStandIn(*stand_in);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {  // for the outermost loop
      PostQuitMessage(static_cast<int>(message.wParam));
      // The quit message has just been put back, so going on would fetch it again without end.
      break;
    }
    HandleMessage(message);
  }
  RethrowPendingFailure();
}

StandIn* CurrentStandIn() { return State().stand_in; }
void SetStandIn(StandIn* stand_in) { State().stand_in = stand_in; }

int ScreenMousePointer() { return State().screen_pointer; }

void SetScreenMousePointer(int pointer) {
  State().screen_pointer = pointer;
  // Shown at once; WM_SETCURSOR would change it only when the mouse next moves.
  SetCursor(CursorOf(pointer));
}

int ScreenWidthTwips() {
  // A screen 1024 pixels wide at 15 twips per pixel gives 15360.
  return static_cast<int>(std::lround(GetSystemMetrics(SM_CXSCREEN) * TwipsPerPixelX()));
}

int ScreenHeightTwips() {
  return static_cast<int>(std::lround(GetSystemMetrics(SM_CYSCREEN) * TwipsPerPixelY()));
}

}  // namespace forms
