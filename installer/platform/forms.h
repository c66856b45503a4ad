#pragma once
// The forms toolkit: dialog windows made from a form description, with their events routed to
// handlers.
//
// A form is created hidden by Load, which then runs its Load handler on the caller's stack, so
// a failure raised there reaches the caller. Show and Hide change its visibility, Unload
// destroys its window; a form can be loaded again after it was unloaded.

#include <windows.h>

#include <string>

#include "installer/platform/win_handles.h"

namespace forms {

// Mouse pointers of the screen, by the toolkit's numbers.
inline constexpr int kDefaultPointer = 0;
inline constexpr int kHourglassPointer = 11;

// What a form looks like when it is loaded. Sizes are in twips.
struct FormDescription {
  std::string name;
  std::string caption;
  int left = 0, top = 0, width = 4800, height = 3600;
  bool borderless = false;
  bool maximised = false;
  bool show_in_taskbar = true;
  COLORREF back_colour = RGB(192, 192, 192);
};

class Form {
 public:
  explicit Form(FormDescription description);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  void Load();
  void Show();
  void Hide();
  void Unload();
  // Repaints the form at once.
  void Refresh();

  bool loaded() const { return static_cast<bool>(window_); }
  bool visible() const;
  HWND window() const { return window_.get(); }
  const std::string& name() const { return description_.name; }
  const std::string& caption() const { return description_.caption; }
  void SetCaption(const std::string& caption);

  // Free text for the program's own use, as a form's Tag.
  std::string Tag;

 protected:
  // The Load event.
  virtual void OnLoad() {}

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  FormDescription description_;
  platform::UniqueWindow window_;
  platform::UniqueGdiObject background_brush_;
};

// The screen's mouse pointer (kDefaultPointer, kHourglassPointer).
int ScreenMousePointer();
void SetScreenMousePointer(int pointer);

// The screen's size in twips.
int ScreenWidthTwips();
int ScreenHeightTwips();

}  // namespace forms
