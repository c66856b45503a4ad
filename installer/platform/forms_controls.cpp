// The controls of a form: their windows, state, values, lists and the events they fire.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "installer/platform/dde_conversation.h"
#include "installer/platform/forms.h"
#include "installer/platform/forms_internal.h"

namespace forms {

using namespace internal;

namespace {

// A drop-down list shows this many pixels of items below its field.
constexpr int kDropDownHeight = 160;

// What CreateWindowExA needs for one control. A null window_class means the control gets no
// window, and Create then stops before making one.
struct WindowKind {
  const char* window_class;
  DWORD style;
  DWORD extended_style;
};

// These types have no window class in KindOf. PaintGraphic draws them straight onto the form, so
// moving or changing one means repainting the form.
bool IsWindowless(ControlType type) {
  return type == ControlType::kShape || type == ControlType::kLine || type == ControlType::kFrame;
}

// Both types are COMBOBOX windows: they take the CB_ messages rather than the LB_ ones, and their
// window height has to include the dropped list.
bool IsCombo(ControlType type) {
  return type == ControlType::kComboBox || type == ControlType::kDriveList;
}

// Picks the class and the styles that follow from the design alone. Create adds the ones that
// depend on the present state, such as WS_VISIBLE and WS_DISABLED.
WindowKind KindOf(const ControlDescription& design) {
  switch (design.type) {
    case ControlType::kLabel: {
      // Alignment decides first. A left-aligned label wraps its text unless it is auto-sized
      // without word wrap, where the window is made as wide as the text and a line must not break.
      DWORD style = design.alignment == Alignment::kRight    ? SS_RIGHT
                    : design.alignment == Alignment::kCentre ? SS_CENTER
                    : design.word_wrap || !design.auto_size  ? SS_LEFT
                                                             : SS_LEFTNOWORDWRAP;
      return {"STATIC", style | (design.border ? WS_BORDER : 0u), 0};
    }
    case ControlType::kButton:
      return {"BUTTON", static_cast<DWORD>((design.is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP), 0};
    case ControlType::kTextBox:
      return {"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlType::kCheckBox:
      return {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlType::kListBox:
      return {"LISTBOX",
              LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP |
                  (design.sorted ? LBS_SORT : 0u),
              WS_EX_CLIENTEDGE};
    case ControlType::kComboBox:
      return {"COMBOBOX",
              static_cast<DWORD>((design.combo_style == ComboStyle::kEditable
                                      ? CBS_DROPDOWN | CBS_AUTOHSCROLL
                                      : CBS_DROPDOWNLIST) |
                                 WS_VSCROLL | WS_TABSTOP),
              0};
    case ControlType::kDriveList:
      return {"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlType::kDirList:
      // LBS_SORT must stay out here: the indented lines have to keep the order in which
      // FillDirList adds them, because a line's index is also its index in dir_entries_.
      return {"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case ControlType::kImage:
      return {"STATIC", SS_ICON, 0};
    case ControlType::kPictureBox:
      return {kPictureClass, 0, design.border ? static_cast<DWORD>(WS_EX_CLIENTEDGE) : 0u};
    default:
      return {nullptr, 0, 0};
  }
}

LPCSTR IconResource(StandardIcon icon) {
  switch (icon) {
    case StandardIcon::kApplication: return IDI_APPLICATION;
    case StandardIcon::kInformation: return IDI_ASTERISK;
    case StandardIcon::kQuestion: return IDI_QUESTION;
    case StandardIcon::kExclamation: return IDI_EXCLAMATION;
    case StandardIcon::kStop: return IDI_HAND;
    case StandardIcon::kNone: break;
  }
  return nullptr;
}

// Compares without regard to case, by the rules of the user's locale. Container names, drives and
// directory paths are matched this way.
bool SameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// The etched edge of a frame, drawn as a shadow outline with a highlight one a pixel below
// and to the right of it (Windows NT 3.51 has no edge-drawing call of its own).
void DrawEtchedRectangle(HDC dc, const RECT& edge) {
  // Without the hollow brush Rectangle would fill the inside and paint over what is already drawn
  // there.
  Selected no_fill(dc, GetStockObject(NULL_BRUSH));
  platform::UniqueGdiObject shadow(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)));
  platform::UniqueGdiObject highlight(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)));
  {
    // The highlight goes first so that the shadow lies on top where the two outlines cross.
    // Rectangle leaves out the right and bottom edge: for an edge of 0, 0, 100, 50 the highlight
    // runs from 1, 1 to 99, 49 and the shadow from 0, 0 to 98, 48.
    Selected with_pen(dc, highlight.get());
    Rectangle(dc, edge.left + 1, edge.top + 1, edge.right, edge.bottom);
  }
  Selected with_pen(dc, shadow.get());
  Rectangle(dc, edge.left, edge.top, edge.right - 1, edge.bottom - 1);
}

std::string CurrentDirectory() {
  // Asked with no buffer, the call returns the size needed with the terminating null; asked with a
  // large enough one, it returns the length without it. So a length below size means success, and
  // anything else, such as a directory that grew longer between the calls, gives an empty string.
  DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string directory(size, '\0');
  DWORD length = GetCurrentDirectoryA(size, directory.data());
  directory.resize(length < size ? length : 0);
  return directory;
}

// The root of a path: "C:\" or "\\server\share\".
std::size_t RootLength(const std::string& path) {
  // For "\\server\share\dir" the first search finds the backslash at 8 and the second the one at
  // 14, so the root is the first 15 characters. With nothing after the share, the whole path is
  // the root.
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    std::size_t share = path.find('\\', 2);
    if (share == std::string::npos) return path.size();
    std::size_t end = path.find('\\', share + 1);
    return end == std::string::npos ? path.size() : end + 1;
  }
  // A drive root has three characters, "C:\". The minimum keeps the length within a shorter path
  // such as "C:".
  return std::min<std::size_t>(3, path.size());
}

// A full directory path as a directory list shows it: no trailing backslash but on a root.
std::string DirectoryListPath(const std::string& path) {
  // Makes a relative path absolute. An empty result tells the caller that the path could not be
  // resolved. "C:\TEMP\" becomes "C:\TEMP", while "C:\" keeps its backslash because the loop stops
  // at the root's length.
  DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return "";
  std::string full(size, '\0');
  LPSTR file_part = nullptr;
  DWORD length = GetFullPathNameA(path.c_str(), size, full.data(), &file_part);
  full.resize(length < size ? length : 0);
  while (full.size() > RootLength(full) && full.back() == '\\') full.pop_back();
  // A bare "C:" means the current directory of that drive, not its root, so the backslash is put
  // back.
  if (full.size() == 2 && full[1] == ':') full += '\\';
  return full;
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all its bits set, so the directory bit alone would make a missing
  // path look like a directory.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> SubdirectoriesOf(const std::string& directory) {
  std::vector<std::string> names;
  // The directory must not be empty, as back() needs a last character. A root already ends in a
  // backslash: "C:\" gives "C:\*" and "C:\TEMP" gives "C:\TEMP\*".
  std::string pattern = directory + (directory.back() == '\\' ? "*" : "\\*");
  WIN32_FIND_DATAA found;
  platform::UniqueFind search(FindFirstFileA(pattern.c_str(), &found));
  if (!search) return names;
  do {
    std::string name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
      names.push_back(name);
  } while (FindNextFileA(search.get(), &found));
  // The order in which FindNextFileA returns names depends on the file system, so they are sorted
  // here for display.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) < 0; });
  return names;
}

}  // namespace

// Makes no window; that is left to Create. A picture box gets its surface here already, with the
// form's colours and font where it has none of its own. ResetToDesign comes last because it passes
// the designed size on to that surface.
Control::Control(Form& form, ControlDescription description, int id)
    : form_(form), design_(std::move(description)), id_(id) {
  if (design_.type == ControlType::kPictureBox) {
    const Font& font = design_.font ? *design_.font : form_.design_.control_font.value_or(form_.design_.font);
    picture_ = std::make_unique<Surface>(
        design_.drawing, design_.fore_colour.value_or(form_.design_.fore_colour),
        design_.back_colour.value_or(form_.drawing_.back_colour()), font);
  }
  ResetToDesign();
}

Control::~Control() = default;

// Puts every property that can change at run time back to its designed value. It runs at
// construction and again in Destroy, so a form loaded a second time starts afresh. The event
// handlers are left as they are.
void Control::ResetToDesign() {
  left_px_ = design_.left / TwipsPerPixelX();
  top_px_ = design_.top / TwipsPerPixelY();
  width_px_ = design_.width / TwipsPerPixelX();
  height_px_ = design_.height / TwipsPerPixelY();
  text_ = design_.caption;
  visible_ = design_.visible;
  enabled_ = design_.enabled;
  value_ = 0;
  items_.clear();
  list_index_ = -1;
  drive_.clear();
  path_.clear();
  dir_entries_.clear();
  if (picture_)
    picture_->SetDesignInterior(SIZE{std::lround(width_px_), std::lround(height_px_)});
}

const Font& Control::font() const {
  if (design_.font) return *design_.font;
  return form_.design_.control_font ? *form_.design_.control_font : form_.design_.font;
}

// A control without a colour of its own shares the form's brush. Otherwise the brush is made at
// the first call and kept until Destroy; the control owns it, so callers must not delete it.
HBRUSH Control::back_brush() const {
  if (!design_.back_colour) return form_.drawing_.back_brush();
  if (!back_brush_) back_brush_.reset(CreateSolidBrush(*design_.back_colour));
  return static_cast<HBRUSH>(back_brush_.get());
}

COLORREF Control::text_colour() const {
  return design_.fore_colour.value_or(form_.design_.fore_colour);
}

const Control* Control::container() const {
  return design_.container.empty() ? nullptr : &form_.Find(design_.container);
}

// A control shows only if it and the frames around it are visible. visible_ holds just its own
// wish, so hiding a frame and showing it again brings back the controls that were visible before.
// usable() does the same for enabled_.
bool Control::shown() const {
  const Control* frame = container();
  return visible_ && (!frame || frame->shown());
}

bool Control::usable() const {
  const Control* frame = container();
  return enabled_ && (!frame || frame->usable());
}

// Positions inside a frame are relative to it, but all the windows are children of the form, so
// the frames' offsets are added up here. The edges are rounded, not the size: a left of 10.4 and a
// width of 20.4 give the edges 10 and 31, which is 21 pixels.
RECT Control::PixelRect() const {
  double x = left_px_, y = top_px_;
  if (const Control* frame = container()) {
    RECT outer = frame->PixelRect();
    x += outer.left;
    y += outer.top;
  }
  return RECT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y)),
              static_cast<LONG>(std::lround(x + width_px_)),
              static_cast<LONG>(std::lround(y + height_px_))};
}

void Control::Create(HWND parent) {
  // The label is measured before its rectangle is taken, so that the window is created at its
  // final size.
  if (design_.auto_size) FitTextSize();
  WindowKind kind = KindOf(design_);
  if (!kind.window_class) return;
  DWORD style = kind.style | WS_CHILD | WS_CLIPSIBLINGS | (shown() ? WS_VISIBLE : 0u) |
                (usable() ? 0u : static_cast<DWORD>(WS_DISABLED));
  RECT place = PixelRect();
  // The height of a combo box window includes its dropped list; with the field's height alone
  // there would be no room for the items.
  int height = place.bottom - place.top + (IsCombo(design_.type) ? kDropDownHeight : 0);
  // A STATIC with SS_ICON takes its window text as the name of an icon resource, so the caption
  // must not reach it.
  const char* text = design_.type == ControlType::kImage ? "" : text_.c_str();
  // For a child window the menu argument carries the control's id, by which FillDriveList later
  // names its list. The last argument hands a picture box its surface; for other types it is null.
  HWND created = CreateWindowExA(kind.extended_style, kind.window_class, text, style, place.left,
                                 place.top, place.right - place.left, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                                 GetModuleHandleA(nullptr), picture_.get());
  if (!created) {
    // Read at once, because building the message could make calls that change the last error.
    const DWORD error = GetLastError();
    Fail("cannot create the control " + design_.name + " of " + form_.name(), error);
  }
  window_.reset(created);
  SendMessageA(created, WM_SETFONT, reinterpret_cast<WPARAM>(font_handle()), FALSE);
  switch (design_.type) {
    case ControlType::kTextBox:
      if (design_.max_length > 0) SendMessageA(created, EM_LIMITTEXT, design_.max_length, 0);
      break;
    case ControlType::kCheckBox:
      // From here on the window holds the check mark: value() asks it, and value_ no longer
      // follows the user's clicks.
      SendMessageA(created, BM_SETCHECK, value_ ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case ControlType::kListBox:
    case ControlType::kComboBox: {
      // Items added before there was a window are taken out and added again through AddItem, so
      // that items_ and the window list agree on each index. The selection is set aside meanwhile
      // and put back by message, which fires no event.
      std::vector<std::string> items = std::move(items_);
      items_.clear();
      int chosen = list_index_;
      list_index_ = -1;
      for (const std::string& item : items) AddItem(item);
      if (chosen >= 0) SendMessageA(created, IsCombo(design_.type) ? CB_SETCURSEL : LB_SETCURSEL, chosen, 0);
      if (design_.combo_style == ComboStyle::kEditable) SetWindowTextA(created, text_.c_str());
      break;
    }
    case ControlType::kDriveList:
      FillDriveList();
      break;
    case ControlType::kDirList:
      // A path set before loading is kept if it is still a directory. Otherwise the list opens at
      // the current directory.
      if (path_.empty() || !IsDirectory(path_)) path_ = DirectoryListPath(CurrentDirectory());
      FillDirList();
      break;
    case ControlType::kImage:
      if (LPCSTR icon = IconResource(design_.icon))
        SendMessageA(created, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, icon)), 0);
      break;
    case ControlType::kPictureBox: {
      RECT inside;
      GetClientRect(created, &inside);
      // The client area starts at 0, 0, so its right and bottom are the size inside the border,
      // which is what can be drawn on.
      picture_->Attach(created, SIZE{inside.right, inside.bottom});
      break;
    }
    default:
      break;
  }
  // Placed once more because a window may have changed its own size by now, as a STATIC with
  // SS_ICON does when it is given its icon.
  PlaceWindow();
  if (IsCombo(design_.type)) FitComboFieldHeight(place.bottom - place.top);
}

// The field itself is as high as designed, whatever its font needs; the list drops below it.
// Wine reports a selection height two pixels above the one set, so a correction starts from
// the height set, not the one reported, and a second one follows where the first missed.
void Control::FitComboFieldHeight(LONG wanted) {
  auto field_height = [this] {
    RECT field;
    GetWindowRect(window_.get(), &field);
    return field.bottom - field.top;
  };
  // Index -1 means the field of the combo box rather than the items of its list. An error comes
  // back negative and leaves the height as it is.
  LONG selection_height = static_cast<LONG>(SendMessageA(window_.get(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  if (selection_height <= 0) return;
  for (int correction = 0; correction < 2; ++correction) {
    LONG actual = field_height();
    if (actual == wanted) return;
    // If the field is 24 pixels high, 21 are wanted and the selection height is 18, this sets 15.
    // If the field then measures 22, the second round goes on from 15 and sets 14.
    selection_height = std::max<LONG>(1, selection_height + wanted - actual);
    SendMessageA(window_.get(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), selection_height);
  }
}

void Control::Destroy() {
  // release() gives the handle up without destroying the window a second time. The font and the
  // brush are made anew when next asked for, and whatever was set while the form was loaded gives
  // way to the design.
  window_.release();  // destroyed with the form's window
  if (picture_) picture_->Detach();
  font_handle_.reset();
  back_brush_.reset();
  ResetToDesign();
}

HFONT Control::font_handle() const {
  // Made at the first request and kept, since a window uses the font it was given without owning
  // it.
  if (!font_handle_) font_handle_.reset(CreateFontHandle(font()));
  return static_cast<HFONT>(font_handle_.get());
}

void Control::PlaceWindow() {
  // A control with a window is moved directly. A windowless one has no window to move, so the form
  // is repainted, background included, to remove it from its old place. Before loading there is
  // nothing on the screen to change.
  if (window_) {
    RECT place = PixelRect();
    int height = place.bottom - place.top + (IsCombo(design_.type) ? kDropDownHeight : 0);
    SetWindowPos(window_.get(), nullptr, place.left, place.top, place.right - place.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (form_.loaded()) {
    InvalidateRect(form_.window(), nullptr, TRUE);
  }
  // The controls in a frame move with it.
  if (design_.type == ControlType::kFrame)
    for (auto& other : form_.controls_)
      if (SameText(other->design_.container, design_.name)) other->PlaceWindow();
}

// Brings the screen in line with shown() and usable(), not with the control's own flags, so a
// visible control in a hidden frame stays hidden.
void Control::ApplyState() {
  if (window_) {
    ShowWindow(window_.get(), shown() ? SW_SHOWNA : SW_HIDE);
    EnableWindow(window_.get(), usable());
  } else if (form_.loaded()) {
    InvalidateRect(form_.window(), nullptr, TRUE);
  }
  // The state of the controls in a frame depends on the frame's, so each works out its own again.
  // A frame inside this one passes it on in turn.
  if (design_.type == ControlType::kFrame)
    for (auto& other : form_.controls_)
      if (SameText(other->design_.container, design_.name)) other->ApplyState();
}

// An auto-sized label takes the size of its text; with word wrap it keeps its width and grows
// downward. Measured while the form is loaded, when the font is on the screen.
void Control::FitTextSize() {
  if (design_.type != ControlType::kLabel || !design_.auto_size || !form_.loaded()) return;
  WindowDc screen(nullptr);
  Selected font(screen.get(), font_handle());
  // The border takes up room on both sides, hence twice its thickness.
  int border = design_.border ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
  // With word wrap the text is measured in the width inside the border, at least one pixel.
  // Without it the width starts at 0 and DT_CALCRECT widens it to fit the text.
  RECT text_area{0, 0, design_.word_wrap ? std::max(1L, std::lround(width_px_) - static_cast<long>(border)) : 0, 0};
  UINT format = DT_CALCRECT | DT_EXPANDTABS | (design_.word_wrap ? DT_WORDBREAK : 0u);
  // An empty text would measure no height, so a space stands in and the label stays one line high.
  // Its width still shrinks to the border alone.
  const std::string measured = text_.empty() ? " " : text_;
  DrawTextA(screen.get(), measured.c_str(), static_cast<int>(measured.size()), &text_area, format);
  if (!design_.word_wrap) width_px_ = text_.empty() ? border : text_area.right + border;
  height_px_ = text_area.bottom + border;
  if (window_) PlaceWindow();
}

// Guards members that suit only some control types. The second argument completes the message, as
// in "... has no value".
void Control::RequireType(bool ok, const char* what) const {
  if (!ok) FailArgument(design_.name + " of " + form_.name() + " has no " + what);
}

bool Control::IsListKind() const {
  return design_.type == ControlType::kListBox || design_.type == ControlType::kComboBox ||
         design_.type == ControlType::kDriveList || design_.type == ControlType::kDirList;
}

// Directly on the form, left is a position in the form's coordinates. In a frame it is a distance
// from the frame's edge and is converted as a width is. top(), SetLeft and SetTop make the same
// distinction.
double Control::left() const {
  return container() ? form_.drawing_.FromPixelsWidth(left_px_) : form_.drawing_.FromPixelsX(left_px_);
}
double Control::top() const {
  return container() ? form_.drawing_.FromPixelsHeight(top_px_) : form_.drawing_.FromPixelsY(top_px_);
}
double Control::width() const { return form_.drawing_.FromPixelsWidth(width_px_); }
double Control::height() const { return form_.drawing_.FromPixelsHeight(height_px_); }

void Control::SetLeft(double left) {
  left_px_ = container() ? form_.drawing_.ToPixelsWidth(left) : form_.drawing_.ToPixelsX(left);
  PlaceWindow();
}
void Control::SetTop(double top) {
  top_px_ = container() ? form_.drawing_.ToPixelsHeight(top) : form_.drawing_.ToPixelsY(top);
  PlaceWindow();
}
void Control::SetWidth(double width) {
  width_px_ = form_.drawing_.ToPixelsWidth(width);
  PlaceWindow();
  // Comes after the new width is stored, because the text is wrapped to that width and the height
  // follows from it.
  if (design_.word_wrap) FitTextSize();
}
void Control::SetHeight(double height) {
  height_px_ = form_.drawing_.ToPixelsHeight(height);
  PlaceWindow();
}

std::string Control::text() const {
  switch (design_.type) {
    case ControlType::kComboBox:
      if (!window_ && list_index_ >= 0) return items_[static_cast<std::size_t>(list_index_)];
      [[fallthrough]];
    case ControlType::kLabel:
    case ControlType::kButton:
    case ControlType::kCheckBox:
    case ControlType::kTextBox:
      // Once there is a window, it has the current text, including what the user typed; text_
      // serves until then.
      return window_ ? WindowText(window_.get()) : text_;
    case ControlType::kFrame:
      return text_;
    case ControlType::kListBox:
      return ListIndex() >= 0 ? Item(ListIndex()) : "";
    case ControlType::kDriveList:
      return drive();
    case ControlType::kDirList:
      return path();
    default:
      RequireType(false, "text");
      return "";
  }
}

void Control::SetText(const std::string& text) {
  switch (design_.type) {
    case ControlType::kLabel:
    case ControlType::kButton:
    case ControlType::kCheckBox:
    case ControlType::kFrame:
      text_ = text;
      if (window_) SetWindowTextA(window_.get(), text.c_str());
      // A frame's caption is drawn by PaintGraphic, so a new one appears only when the form is
      // repainted.
      if (design_.type == ControlType::kFrame && form_.loaded()) InvalidateRect(form_.window(), nullptr, TRUE);
      FitTextSize();
      return;
    case ControlType::kTextBox:
      // Compared with the window's text, since text_ does not follow typing. Setting the text that
      // is already there fires no event.
      if (text == this->text()) return;
      text_ = text;
      // The edit control tells of the change itself (EN_CHANGE), as it does for typing.
      if (window_) RethrowingHandlerFailures([&] { SetWindowTextA(window_.get(), text.c_str()); });
      return;
    case ControlType::kComboBox:
      // A list without an edit field can show only one of its items. The text must match one
      // exactly, case included, and choosing it through SetListIndex fires on_click as a user's
      // choice would.
      if (design_.combo_style == ComboStyle::kDropDownList) {
        for (int i = 0; i < ItemCount(); ++i)
          if (items_[static_cast<std::size_t>(i)] == text) return SetListIndex(i);
        FailArgument(design_.name + " of " + form_.name() + " has no item '" + text + "'");
      }
      if (text == this->text()) return;
      text_ = text;
      if (window_) {
        // Unlike an edit control, a combo box does not report a text set by the program, so the
        // handler is called here.
        SetWindowTextA(window_.get(), text.c_str());
        if (on_change) on_change();
      }
      return;
    default:
      RequireType(false, "text to set");
  }
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  ApplyState();
}

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  ApplyState();
}

void Control::SetFocus() {
  if (window_ && form_.visible()) {
    ::SetFocus(window_.get());
  } else {
    // A window on a hidden form cannot take the focus, so the wish is kept with the form. A later
    // call replaces an earlier one.
    form_.focus_on_show_ = this;
  }
}

void Control::SelectAllText() {
  RequireType(design_.type == ControlType::kTextBox, "text to select");
  if (window_) SendMessageA(window_.get(), EM_SETSEL, 0, -1);
}

int Control::value() const {
  RequireType(design_.type == ControlType::kCheckBox, "value");
  if (!window_) return value_;
  return SendMessageA(window_.get(), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void Control::SetValue(int value) {
  RequireType(design_.type == ControlType::kCheckBox, "value");
  if (value != 0 && value != 1)
    FailArgument(design_.name + " of " + form_.name() + " is a check box: its value is 0 or 1, not " +
                 std::to_string(value));
  // An unchanged value fires no event. BM_SETCHECK sends no BN_CLICKED, so for a real change on a
  // loaded form Clicked is called below, marked as not coming from a person.
  if (value == this->value()) return;
  value_ = value;
  if (window_) {
    SendMessageA(window_.get(), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    Clicked(false);
  }
}

void Control::AddItem(const std::string& item) {
  RequireType(design_.type == ControlType::kListBox || design_.type == ControlType::kComboBox,
              "list to add to");
  int index;
  if (window_) {
    bool list = design_.type == ControlType::kListBox;
    // The window decides where the item goes, as a sorted list box puts it in its place. The index
    // it returns is used for items_ too, which keeps the two in step. Errors are negative.
    LRESULT added = SendMessageA(window_.get(), list ? LB_ADDSTRING : CB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(item.c_str()));
    if (added < 0) Fail("cannot add '" + item + "' to " + design_.name + " of " + form_.name());
    index = static_cast<int>(added);
  } else if (design_.sorted) {
    // Without a window the sorted place is found here: "b" added to "a" and "c" gets index 1. An
    // item equal to one already there goes after it.
    index = static_cast<int>(std::upper_bound(items_.begin(), items_.end(), item,
                                              [](const std::string& a, const std::string& b) {
                                                return lstrcmpiA(a.c_str(), b.c_str()) < 0;
                                              }) -
                             items_.begin());
  } else {
    index = static_cast<int>(items_.size());
  }
  items_.insert(items_.begin() + index, item);
  // Keeps the selection on the same item: with item 1 selected, an insertion at 0 or 1 moves the
  // selection to 2.
  if (!window_ && list_index_ >= index) ++list_index_;
}

void Control::ClearItems() {
  RequireType(design_.type == ControlType::kListBox || design_.type == ControlType::kComboBox,
              "list to clear");
  items_.clear();
  list_index_ = -1;
  if (window_)
    SendMessageA(window_.get(), design_.type == ControlType::kListBox ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
}

int Control::ItemCount() const {
  RequireType(IsListKind(), "list");
  return static_cast<int>(items_.size());
}

std::string Control::Item(int index) const {
  RequireType(IsListKind(), "list");
  if (index < 0 || index >= ItemCount())
    FailArgument(design_.name + " of " + form_.name() + " has no item " + std::to_string(index));
  return items_[static_cast<std::size_t>(index)];
}

int Control::ListIndex() const {
  RequireType(IsListKind(), "list");
  if (!window_) return list_index_;
  // With nothing selected both messages return -1, the same value list_index_ has for it.
  return static_cast<int>(SendMessageA(window_.get(), IsCombo(design_.type) ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
}

void Control::SetListIndex(int index) {
  RequireType(IsListKind(), "list");
  // -1 is allowed and clears the selection.
  if (index < -1 || index >= ItemCount())
    FailArgument(design_.name + " of " + form_.name() + " has no item " + std::to_string(index));
  if (index == ListIndex()) return;
  list_index_ = index;
  if (!window_) return;
  // Selecting by message sends no notification, so Notified is called next and the handlers run as
  // they do for a user's choice.
  SendMessageA(window_.get(), IsCombo(design_.type) ? CB_SETCURSEL : LB_SETCURSEL, index, 0);
  Notified(IsCombo(design_.type) ? CBN_SELCHANGE : LBN_SELCHANGE);
}

// The drives as Windows lists them ("[-c-]"), shown as the drive list shows a drive: "c:".
void Control::FillDriveList() {
  // DlgDirListComboBoxA may write to the path it is given, so it gets a buffer of its own with
  // room for a full path.
  std::string pattern(MAX_PATH + 1, '\0');
  pattern.replace(0, 3, "*.*");
  // Finds the combo box through the form's window and the control's id. DDL_EXCLUSIVE keeps
  // ordinary files out of the list.
  if (!DlgDirListComboBoxA(form_.window(), pattern.data(), id_, 0, DDL_DRIVES | DDL_EXCLUSIVE))
    Fail("cannot list the drives for " + design_.name + " of " + form_.name());
  items_.clear();
  int count = static_cast<int>(SendMessageA(window_.get(), CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string item(static_cast<std::size_t>(SendMessageA(window_.get(), CB_GETLBTEXTLEN, i, 0)) + 1, '\0');
    SendMessageA(window_.get(), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    // In "[-c-]" the letter is at index 2, which gives "c:". Lines of another form are skipped.
    if (item.size() >= 5 && item.compare(0, 2, "[-") == 0)
      items_.push_back(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(item[2])))) + ":");
  }
  // The window's lines are replaced by the short names, so that an index in the window is also an
  // index in items_.
  SendMessageA(window_.get(), CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items_)
    SendMessageA(window_.get(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  // A drive chosen before loading wins over that of the current directory, where "C:\TEMP" gives
  // "C:". Selecting it by message fires no event, and if it is not listed nothing is selected.
  std::string wanted = drive_.empty() ? CurrentDirectory().substr(0, 2) : drive_;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i], wanted)) SendMessageA(window_.get(), CB_SETCURSEL, i, 0);
}

std::string Control::drive() const {
  RequireType(design_.type == ControlType::kDriveList, "drive");
  if (!window_) return drive_;
  int index = ListIndex();
  return index >= 0 ? items_[static_cast<std::size_t>(index)] : "";
}

void Control::SetDrive(const std::string& drive) {
  RequireType(design_.type == ControlType::kDriveList, "drive");
  if (drive.empty() || !std::isalpha(static_cast<unsigned char>(drive[0])))
    FailArgument("'" + drive + "' names no drive for " + design_.name + " of " + form_.name());
  // Only the first letter counts: "C:\TEMP" becomes "c:", the form in which FillDriveList stores
  // the names.
  std::string wanted = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(drive[0])))) + ":";
  // Before loading there is no list to check against, so the drive is just remembered for
  // FillDriveList. Afterwards it has to be in the list.
  if (!window_) {
    drive_ = wanted;
    return;
  }
  for (int i = 0; i < ItemCount(); ++i)
    if (items_[static_cast<std::size_t>(i)] == wanted) return SetListIndex(i);
  FailArgument("drive " + wanted + " is not in the drive list " + design_.name + " of " + form_.name());
}

// The directory's ancestors from its root, open, then its subdirectories, each line indented
// one step deeper than its parent.
void Control::FillDirList() {
  // items_ holds the lines as shown and dir_entries_ the full path of each, at the same index. For
  // "C:\A\B" the lines are "C:\", "A" indented by 2 and "B" by 4, with the subdirectories of B
  // indented by 6; the entry for "A" is "C:\A". path_ must not be empty.
  items_.clear();
  dir_entries_.clear();
  std::size_t root = RootLength(path_);
  items_.push_back(path_.substr(0, root));
  dir_entries_.push_back(path_.substr(0, root));
  std::size_t depth = 0;
  for (std::size_t start = root; start < path_.size();) {
    std::size_t end = path_.find('\\', start);
    if (end == std::string::npos) end = path_.size();
    ++depth;
    items_.push_back(std::string(2 * depth, ' ') + path_.substr(start, end - start));
    dir_entries_.push_back(path_.substr(0, end));
    start = end + 1;
  }
  // Taken before the subdirectories are added, when the last line is still the open directory
  // itself.
  int current = static_cast<int>(items_.size()) - 1;
  std::string parent = path_.back() == '\\' ? path_ : path_ + "\\";
  for (const std::string& name : SubdirectoriesOf(path_)) {
    items_.push_back(std::string(2 * (depth + 1), ' ') + name);
    dir_entries_.push_back(parent + name);
  }
  if (!window_) return;
  SendMessageA(window_.get(), LB_RESETCONTENT, 0, 0);
  for (const std::string& item : items_)
    SendMessageA(window_.get(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  SendMessageA(window_.get(), LB_SETCURSEL, current, 0);
}

std::string Control::path() const {
  RequireType(design_.type == ControlType::kDirList, "path");
  return path_;
}

void Control::SetPath(const std::string& path) {
  RequireType(design_.type == ControlType::kDirList, "path");
  std::string full = DirectoryListPath(path);
  // Checked before anything is stored, so a bad path leaves the old one and its list in place.
  if (full.empty() || !IsDirectory(full))
    throw platform::SetupError(platform::kErrorPathNotFound, "Path not found: " + path);
  // Naming the open directory again, even in other case, neither refills the list nor fires
  // on_change.
  if (SameText(full, path_)) return;
  path_ = full;
  if (!window_) return;
  // The list is filled before the handler runs, so the handler already sees the new directory's
  // lines.
  FillDirList();
  if (on_change) on_change();
}

Surface& Control::picture() {
  // The surface exists from construction on, so a picture box can be reached here before its
  // window is created.
  RequireType(picture_ != nullptr, "picture");
  return *picture_;
}

void Control::Notified(int code) {
  // The type has to be looked at first, because the codes of different window classes overlap:
  // LBN_SELCHANGE and CBN_SELCHANGE, for one, are the same number.
  switch (design_.type) {
    case ControlType::kButton:
    case ControlType::kCheckBox:
      if (code == BN_CLICKED) Clicked(true);
      return;
    case ControlType::kTextBox:
      if (code == EN_CHANGE && on_change) on_change();
      return;
    case ControlType::kListBox:
      if (code == LBN_SELCHANGE && on_click) on_click();
      if (code == LBN_DBLCLK && on_dbl_click) on_dbl_click();
      return;
    case ControlType::kComboBox:
      if (code == CBN_SELCHANGE && on_click) on_click();
      if (code == CBN_EDITCHANGE && on_change) on_change();
      return;
    case ControlType::kDriveList:
      // A choice in a drive list counts as a change, whereas in a plain combo box it counts as a
      // click.
      if (code == CBN_SELCHANGE && on_change) on_change();
      return;
    case ControlType::kDirList:
      if (code == LBN_SELCHANGE && on_click) on_click();
      // A single click only moves the selection; a double click opens the directory on that line.
      if (code == LBN_DBLCLK) {
        int index = ListIndex();
        if (index < 0) return;
        // Copied, because SetPath refills dir_entries_ and a reference into it would dangle.
        std::string opened = dir_entries_[static_cast<std::size_t>(index)];
        // A directory that went away since the list was filled: show what is there now.
        if (IsDirectory(opened)) {
          SetPath(opened);
        } else {
          FillDirList();
        }
      }
      return;
    default:
      return;
  }
}

void Control::Clicked(bool by_person) {
  if (by_person && design_.type == ControlType::kButton && form_.modal())
    if (StandIn* stand_in = State().stand_in) stand_in->Pressed(form_, design_.name);
  if (on_click) on_click();
}

void Control::PaintGraphic(HDC dc) const {
  if (!IsWindowless(design_.type) || !shown()) return;
  // Shapes and lines are black by default rather than in the form's text colour; a frame's caption
  // uses text_colour() instead.
  COLORREF colour = design_.fore_colour.value_or(RGB(0, 0, 0));
  switch (design_.type) {
    case ControlType::kShape: {
      RECT place = PixelRect();
      // PS_INSIDEFRAME keeps a thick border inside the rectangle instead of centring it on the
      // edge. The pen and brush are declared before their Selected objects, so they are destroyed
      // after them.
      platform::UniqueGdiObject pen(CreatePen(PS_INSIDEFRAME, design_.border_width, colour));
      platform::UniqueGdiObject brush(design_.fill_colour ? CreateSolidBrush(*design_.fill_colour) : nullptr);
      Selected with_pen(dc, pen.get());
      Selected with_brush(dc, brush ? brush.get() : GetStockObject(NULL_BRUSH));
      Rectangle(dc, place.left, place.top, place.right, place.bottom);
      return;
    }
    case ControlType::kLine: {
      // The line runs from the top left to the position plus width and height. PixelRect does not
      // swap edges, so a negative width or height would turn its direction.
      RECT ends = PixelRect();
      platform::UniqueGdiObject pen(CreatePen(PS_SOLID, design_.border_width, colour));
      Selected with_pen(dc, pen.get());
      MoveToEx(dc, ends.left, ends.top, nullptr);
      LineTo(dc, ends.right, ends.bottom);
      return;
    }
    case ControlType::kFrame: {
      RECT place = PixelRect();
      Selected with_font(dc, font_handle());
      TEXTMETRICA metrics;
      GetTextMetricsA(dc, &metrics);
      RECT edge = place;
      // The edge starts half a text line down, so that the caption sits across it: with a text
      // height of 16 it begins 8 pixels below the top.
      edge.top += metrics.tmHeight / 2;
      DrawEtchedRectangle(dc, edge);
      if (text_.empty()) return;
      RECT caption{place.left + 8, place.top, place.right - 8, place.top + metrics.tmHeight};
      // The opaque background behind the letters covers the edge, which leaves a gap for the
      // caption. The caption therefore has to be drawn after the edge.
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, design_.back_colour.value_or(form_.drawing_.back_colour()));
      SetTextColor(dc, text_colour());
      DrawTextA(dc, text_.c_str(), static_cast<int>(text_.size()), &caption, DT_SINGLELINE | DT_LEFT);
      return;
    }
    default:
      return;
  }
}

}  // namespace forms
