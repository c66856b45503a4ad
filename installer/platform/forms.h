#pragma once
// The forms toolkit: dialog windows made from a form description, with their events routed to
// handlers.
//
// Life of a form. A Form is made from its description and holds its controls, their state and
// their handlers for its whole life; Load makes the windows (hidden) and then runs on_load on
// the caller's stack, so a failure raised there reaches the caller. Show and ShowModal make it
// visible, Hide hides it, Unload asks on_query_unload (mode kUnloadByProgram) and destroys the
// windows; the controls go back to their design values, and the form can be loaded again.
// Touching a control of a form that is not loaded changes its state only: no window, no event.
//
// Events. Handlers are std::function members set by the dialog code: on_load and
// on_query_unload on the form, on_click, on_dbl_click and on_change on a control. They fire
// from the windows' own messages (a click, typing, a choice in a list, closing the window)
// and, as the dialogs' own logic expects, from code that changes a value: setting a check
// box's value, a list's index, a drive or a directory fires Click or Change when the value
// changes; setting a text box's text fires Change.
//
// Failures. No exception crosses a window procedure: a handler's exception is caught there and
// kept as the pending failure (the first one; a later one while it is pending is dropped).
//   - It ends every modal loop that runs: ShowModal hides its form and rethrows it, so the
//     failure comes out where the form was shown.
//   - A failure of a modeless form's handler (nothing shown modally) is rethrown from the next
//     toolkit call that handles messages: DoEvents, or ShowModal before it shows its form.
//   - A toolkit call that fires handlers itself (Control setters, Press, SetControlValue)
//     rethrows the failures of the handlers it fired, so the calling code sees them at once.
//
// Units. Places and sizes in descriptions are twips; a form's own place and size are always
// twips of the screen; control geometry and drawing are in the scale of the form (twips,
// pixels, or a user scale).

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/platform/stand_in.h"
#include "installer/platform/win_handles.h"

namespace platform {
class DdeConversation;
}

namespace forms {

// Mouse pointers of the screen, by the toolkit's numbers.
inline constexpr int kDefaultPointer = 0;
inline constexpr int kHourglassPointer = 11;

// Unload modes handed to on_query_unload.
inline constexpr int kUnloadByUser = 0;     // the system menu, the close button, Alt+F4
inline constexpr int kUnloadByProgram = 1;  // Unload called by the program

struct Font {
  std::string name = "MS Sans Serif";
  double size = 8.25;  // points
  bool bold = false;
  bool italic = false;
};

enum class BorderStyle { kNone, kFixedSingle, kSizable, kFixedDialog };
enum class ScaleMode { kTwips, kPixels, kUser };
enum class DrawMode { kCopyPen, kNotXorPen };  // R2_COPYPEN, R2_NOTXORPEN
enum class DrawStyle { kSolid, kInvisible };   // lines and box borders; invisible draws none
enum class FillStyle { kSolid, kTransparent }; // the inside of boxes and shapes
enum class Alignment { kLeft, kRight, kCentre };
enum class ComboStyle { kDropDownList, kEditable };
enum class StandardIcon { kNone, kApplication, kInformation, kQuestion, kExclamation, kStop };

enum class ControlType {
  kLabel, kButton, kTextBox, kCheckBox, kListBox, kComboBox, kPictureBox, kShape, kLine,
  kImage, kFrame, kDriveList, kDirList,
};

// How a form or a picture box draws.
struct DrawingSettings {
  ScaleMode scale_mode = ScaleMode::kTwips;
  bool auto_redraw = false;  // drawing goes to a backing picture that survives being covered
  DrawMode draw_mode = DrawMode::kCopyPen;
  DrawStyle draw_style = DrawStyle::kSolid;
  FillStyle fill_style = FillStyle::kTransparent;
  COLORREF fill_colour = RGB(0, 0, 0);
};

// One control. Write it with designated initializers, in this order of fields:
//   {.type = ControlType::kButton, .name = "cmdOK", .left = 1470, .top = 2655,
//    .width = 1440, .height = 420, .caption = "OK", .is_default = true}
// Controls take the focus with Tab in the order they are described.
struct ControlDescription {
  ControlType type = ControlType::kLabel;
  std::string name;
  // Twips, within the form's interior or, for a control in a frame, within the frame. A line
  // runs from (left, top) to (left + width, top + height).
  int left = 0, top = 0, width = 0, height = 0;
  std::string caption{};    // caption, or the text of a text box or combo box
  std::string container{};  // the frame that holds the control; empty: the form
  std::optional<Font> font{};  // the form's control font when not given
  bool visible = true;
  bool enabled = true;
  bool is_default = false;  // buttons: Enter presses it
  bool is_cancel = false;   // buttons: Esc presses it
  Alignment alignment = Alignment::kLeft;  // labels
  bool auto_size = false;   // labels: the label takes the size of its text
  bool word_wrap = false;   // labels: with auto_size, the width stays and the label grows down
  bool border = false;      // labels and picture boxes
  int max_length = 0;       // text boxes; 0: no limit
  bool sorted = false;      // list boxes
  ComboStyle combo_style = ComboStyle::kDropDownList;
  StandardIcon icon = StandardIcon::kNone;  // images
  std::optional<COLORREF> fore_colour{};  // text; border of shapes and lines (black when none)
  std::optional<COLORREF> back_colour{};  // the form's when none
  std::optional<COLORREF> fill_colour{};  // shapes: filled with it when given
  int border_width = 1;                   // shapes and lines, pixels
  DrawingSettings drawing{};              // picture boxes
};

// What a form looks like when it is loaded.
struct FormDescription {
  std::string name{};
  std::string caption{};
  int left = 0, top = 0, width = 4800, height = 3600;  // twips, the whole window
  // The width and height give the interior instead: the window is that and its frame and
  // title bar as this machine draws them, so controls laid out to the interior always fit.
  bool size_is_interior = false;
  BorderStyle border = BorderStyle::kFixedDialog;
  bool title_bar = true;
  bool control_box = true;  // the system menu and the close button
  bool min_button = false;
  bool max_button = false;
  bool maximised = false;
  bool show_in_taskbar = true;
  std::optional<COLORREF> back_colour{};  // the system's button face when none
  COLORREF fore_colour = RGB(0, 0, 0);
  Font font = Font();
  std::optional<Font> control_font{};  // the font of controls that name none; else `font`
  DrawingSettings drawing{};
  std::vector<ControlDescription> controls{};
};

class Form;

// A drawing surface: a form's interior or a picture box. Coordinates are in its scale.
class Surface {
 public:
  Surface(const DrawingSettings& settings, COLORREF fore_colour, COLORREF back_colour,
          const Font& font);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // The scale. SetScaleHeight keeps the horizontal scale and gives the interior a vertical
  // scale of that many units (a user scale).
  ScaleMode scale_mode() const { return settings_.scale_mode; }
  void SetScaleMode(ScaleMode mode);  // twips or pixels
  void SetScale(double left, double top, double width, double height);
  void SetScaleHeight(double height);
  double ScaleWidth() const;
  double ScaleHeight() const;

  COLORREF fore_colour() const { return fore_colour_; }
  COLORREF back_colour() const { return back_colour_; }
  void SetForeColour(COLORREF colour) { fore_colour_ = colour; }
  // Also clears what was drawn.
  void SetBackColour(COLORREF colour);
  void SetDrawMode(DrawMode mode) { settings_.draw_mode = mode; }
  void SetDrawStyle(DrawStyle style) { settings_.draw_style = style; }
  void SetFillStyle(FillStyle style) { settings_.fill_style = style; }
  void SetFillColour(COLORREF colour) { settings_.fill_colour = colour; }
  const Font& font() const { return font_; }
  void SetFont(const Font& font);

  // Drawing needs a loaded form; it goes to the backing picture when auto_redraw is on.
  void Line(double x1, double y1, double x2, double y2, COLORREF colour);
  // A box from corner to corner: border in the colour, inside as the fill style says.
  void Box(double x1, double y1, double x2, double y2, COLORREF colour);
  // A box filled with the colour, no border; both corners included.
  void FilledBox(double x1, double y1, double x2, double y2, COLORREF colour);
  // Text with its top-left at (x, y), in the surface's font, on a transparent background.
  void Print(double x, double y, const std::string& text, COLORREF colour);
  // The width of a line of text; the height of its lines.
  double TextWidth(const std::string& text) const;
  double TextHeight(const std::string& text) const;
  void Cls();
  // Repaints at once.
  void Refresh();

  // Conversions between the scale and pixels of the interior.
  double ToPixelsX(double x) const;
  double ToPixelsY(double y) const;
  double ToPixelsWidth(double width) const;
  double ToPixelsHeight(double height) const;
  double FromPixelsX(double x) const;
  double FromPixelsY(double y) const;
  double FromPixelsWidth(double width) const;
  double FromPixelsHeight(double height) const;

 private:
  friend class Form;
  friend class Control;
  struct Backing;

  // The window shows the surface from Load to Unload; an auto-redraw backing picture of the
  // given size goes with it.
  void Attach(HWND window, SIZE backing_size);
  void Detach();
  void SetDesignInterior(SIZE interior) { design_interior_ = interior; }
  SIZE Interior() const;
  HBRUSH back_brush() const;
  HFONT font_handle() const;
  static void RegisterWindowClass();
  // WM_ERASEBKGND and WM_PAINT of the window that shows the surface.
  void EraseBackground(HDC dc) const;
  void PaintBacking(HDC dc, const RECT& area) const;
  template <typename Drawing>
  void Draw(Drawing&& drawing);
  double UnitsPerPixelX() const;
  double UnitsPerPixelY() const;
  double OriginX() const;
  double OriginY() const;
  static LRESULT CALLBACK PictureProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  DrawingSettings settings_;
  double user_left_ = 0, user_top_ = 0, user_width_ = 1, user_height_ = 1;
  COLORREF fore_colour_;
  COLORREF back_colour_;
  Font font_;
  const DrawingSettings design_settings_;
  const COLORREF design_fore_colour_;
  const COLORREF design_back_colour_;
  const Font design_font_;
  mutable platform::UniqueGdiObject font_handle_;  // made at first use
  mutable platform::UniqueGdiObject back_brush_;
  HWND window_ = nullptr;  // owned by the form or the control
  SIZE design_interior_{0, 0};
  std::unique_ptr<Backing> backing_;
};

// A control of a form: its state, its window while the form is loaded, its handlers.
class Control {
 public:
  Control(Form& form, ControlDescription description, int id);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return design_.name; }
  ControlType type() const { return design_.type; }
  // As designed: what a copy of the control (Form::AddControl) starts from.
  const ControlDescription& description() const { return design_; }
  HWND window() const { return window_.get(); }
  Form& form() const { return form_; }

  // Place and size in the form's scale (within the frame for a control in a frame).
  double left() const;
  double top() const;
  double width() const;
  double height() const;
  void SetLeft(double left);
  void SetTop(double top);
  void SetWidth(double width);
  void SetHeight(double height);

  // The caption of a label, button, check box or frame; the text of a text box or combo box.
  std::string text() const;
  void SetText(const std::string& text);
  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  void SetFocus();
  void SelectAllText();  // text boxes

  // Check boxes: 0 or 1.
  int value() const;
  void SetValue(int value);

  // The items of list boxes, combo boxes, drive lists and directory lists (their lines).
  // Index -1: nothing chosen.
  void AddItem(const std::string& item);
  void ClearItems();
  int ItemCount() const;
  std::string Item(int index) const;
  int ListIndex() const;
  void SetListIndex(int index);

  // Drive lists: the chosen drive, "c:". Any text that starts with a drive letter chooses it.
  std::string drive() const;
  void SetDrive(const std::string& drive);
  // Directory lists: the shown directory, without a trailing backslash except for a root.
  std::string path() const;
  void SetPath(const std::string& path);

  // Picture boxes.
  Surface& picture();

  // Labels: the client end of a DDE link. SetLinkTopic ("application|topic") opens a
  // conversation with that server, closing an earlier one; an empty text only closes it. It
  // throws platform::SetupError when the text names no application or no server answers.
  // SetLinkMode: 0 closes the conversation, 2 (manual) keeps it for LinkExecute, which sends a
  // command and throws when there is no conversation or the server does not take the command
  // within the link time-out (tenths of a second).
  void SetLinkTopic(const std::string& topic);
  void SetLinkMode(int mode);
  void SetLinkTimeout(int tenths);
  void LinkExecute(const std::string& command);

  std::function<void()> on_click;
  std::function<void()> on_dbl_click;
  std::function<void()> on_change;

 private:
  friend class Form;

  void Create(HWND parent);
  void Destroy();
  void ResetToDesign();
  void PlaceWindow();
  void ApplyState();  // shown and enabled, with the frame that holds the control
  void FitTextSize();
  void FitComboFieldHeight(LONG wanted);  // pixels, the selection field with its border
  void FillDriveList();
  void FillDirList();
  bool IsListKind() const;
  void RequireType(bool ok, const char* what) const;
  const Control* container() const;
  bool shown() const;
  bool usable() const;
  RECT PixelRect() const;  // within the form's interior
  const Font& font() const;
  HFONT font_handle() const;
  HBRUSH back_brush() const;
  COLORREF text_colour() const;
  void PaintGraphic(HDC dc) const;  // shapes, lines and frames
  // A notification of the control's window, or the same choice made by code.
  void Notified(int code);
  void Clicked(bool by_person);

  Form& form_;
  ControlDescription design_;
  int id_;
  platform::UniqueWindow window_;
  mutable platform::UniqueGdiObject font_handle_;  // made at first use
  mutable platform::UniqueGdiObject back_brush_;
  std::unique_ptr<Surface> picture_;
  // The state; while the form is loaded the window holds the text, the check and the choice.
  double left_px_ = 0, top_px_ = 0, width_px_ = 0, height_px_ = 0;
  std::string text_;
  bool visible_ = true;
  bool enabled_ = true;
  int value_ = 0;
  std::vector<std::string> items_;
  int list_index_ = -1;
  std::string drive_;
  std::string path_;
  std::vector<std::string> dir_entries_;  // the full path of each line of a directory list
  std::unique_ptr<platform::DdeConversation> link_;
  int link_timeout_tenths_ = 50;
};

class Form {
 public:
  explicit Form(FormDescription description);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  void Load();
  // Shows the form modeless.
  void Show();
  // Shows the form and handles messages until it is hidden or unloaded; the program's other
  // windows are disabled meanwhile. With a stand-in set, it acts on the form first (ActOn),
  // and again each time it answers true while the form still waits; once it answers false a
  // person uses the form.
  void ShowModal();
  void Hide();
  // Asks on_query_unload with kUnloadByProgram first; false when the handler cancelled.
  bool Unload();
  // Repaints the form and its controls at once.
  void Refresh();

  bool loaded() const { return static_cast<bool>(window_); }
  bool visible() const;
  bool modal() const { return modal_ != nullptr; }
  HWND window() const { return window_.get(); }
  const std::string& name() const { return design_.name; }
  const std::string& caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // Place and size of the whole window, in twips of the screen.
  double left() const;
  double top() const;
  double width() const;
  double height() const;
  void Move(double left, double top);
  void Resize(double width, double height);

  Control& control(const std::string& name);
  const Control& control(const std::string& name) const;
  // A control made on the loaded form, with its window at once: a further element of a
  // control array, described like a designed control (usually a copy of its first element's
  // description under a name of its own). It lasts until Unload, after which the form is
  // again as described.
  Control& AddControl(ControlDescription description);
  Surface& drawing() { return drawing_; }
  const Surface& drawing() const { return drawing_; }

  // Free text for the program's own use, as a form's Tag.
  std::string Tag;

  std::function<void()> on_load;
  // (unload mode, cancel): set cancel to keep the form.
  std::function<void(int, bool&)> on_query_unload;

  // For a stand-in: the form seen through its input controls and buttons, by name.
  // ControlNames: buttons, text boxes, check boxes, lists, combo boxes, drive and directory
  // lists, in description order. ControlKind: "label", "button", "textbox", "checkbox",
  // "listbox", "combobox", "picturebox", "shape", "line", "image", "frame", "drivelist",
  // "dirlist". ControlValue: a text box's text, a check box's "0" or "1", the chosen item of a
  // list or combo box (empty when none; an editable combo box's text), a drive list's drive,
  // a directory list's path, a label's, button's or frame's caption.
  // SetControlValue does what a person typing or choosing would, and fires the same events;
  // Press clicks a button as a person would, without telling the stand-in. Both throw
  // platform::SetupError for an unknown control or a value the control cannot take (a hidden
  // or disabled control takes no new value, and cannot be pressed).
  std::vector<std::string> ControlNames() const;
  std::string ControlKind(const std::string& name) const;
  std::string ControlValue(const std::string& name) const;
  void SetControlValue(const std::string& name, const std::string& value);
  void Press(const std::string& button);

 private:
  friend class Control;
  struct ModalShow;

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  std::unique_ptr<Control> MakeControl(ControlDescription description);
  void Destroy();
  void EndModal();
  void CloseByUser();
  void Paint();
  void FocusFirstControl();
  Control* ControlById(int id);
  Control* ActiveButton(bool is_default);
  Control& Find(const std::string& name) const;
  SIZE DesignInterior() const;
  int ShowCommand() const;

  FormDescription design_;
  std::string caption_;
  double left_, top_, width_, height_;  // twips, while not loaded
  Surface drawing_;
  std::vector<std::unique_ptr<Control>> controls_;
  platform::UniqueWindow window_;
  ModalShow* modal_ = nullptr;
  Control* focus_on_show_ = nullptr;
  HWND focus_when_deactivated_ = nullptr;  // a child of this form, never owned
};

// Handles every pending window message of this thread, then rethrows a pending failure. With a
// stand-in set, it first shows the stand-in every shown modeless form that takes input
// (StandIn::BetweenEvents); a failure of what the stand-in did comes out of this call.
void DoEvents();

// A modal Windows message box; the answer is the pressed button's id. With a stand-in set it
// is asked first; its answer presses the real box shortly after the box appears.
int ShowMessageBox(const std::string& text, const std::string& title, unsigned flags);

// The screen's mouse pointer (kDefaultPointer, kHourglassPointer).
int ScreenMousePointer();
void SetScreenMousePointer(int pointer);

// The screen's size in twips.
int ScreenWidthTwips();
int ScreenHeightTwips();

}  // namespace forms
