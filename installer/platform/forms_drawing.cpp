// Drawing on a form or a picture box: the scale, the backing picture of auto-redraw, lines,
// boxes and text in the copy and not-xor modes.

#include <algorithm>
#include <cmath>

#include "installer/platform/forms.h"
#include "installer/platform/forms_internal.h"

namespace forms {

using namespace internal;

namespace {

// PatBlt does not obey SetROP2, so filled boxes need this ternary code where lines use
// R2_NOTXORPEN. Either way a second identical drawing brings the old pixels back: a destination
// bit 0 under a pattern bit 0 becomes 1, then 0 again.
constexpr DWORD kPatternNotXorDestination = 0x00A50065;  // PDxn: the ternary code of R2_NOTXORPEN

int Rop2Of(DrawMode mode) { return mode == DrawMode::kNotXorPen ? R2_NOTXORPEN : R2_COPYPEN; }

DWORD PatternRopOf(DrawMode mode) {
  return mode == DrawMode::kNotXorPen ? kPatternNotXorDestination : PATCOPY;
}

// Rounds to the nearest pixel, halves away from zero, where a plain cast would cut towards zero:
// 100 twips at 15 per pixel are 6.67 pixels and land on 7, not 6.
int Whole(double pixels) { return static_cast<int>(std::lround(pixels)); }

}  // namespace

// The picture that auto-redraw keeps; the device context goes before the bitmap in it.
struct Surface::Backing {
  // Must stay declared above dc. Members are destroyed in reverse order, and GDI does not delete a
  // bitmap that is still selected into a device context.
  platform::UniqueGdiObject bitmap;
  UniqueDeviceContext dc;
  SIZE size;
};

// Settings, colours and font are each stored twice: the working copy changes at run time, and the
// design copy is what Detach puts back.
Surface::Surface(const DrawingSettings& settings, COLORREF fore_colour, COLORREF back_colour,
                 const Font& font)
    : settings_(settings),
      fore_colour_(fore_colour),
      back_colour_(back_colour),
      font_(font),
      design_settings_(settings),
      design_fore_colour_(fore_colour),
      design_back_colour_(back_colour),
      design_font_(font) {}

// Defaulted here and not in the class, because destroying the backing picture needs the complete
// Backing type.
Surface::~Surface() = default;

void Surface::Attach(HWND window, SIZE backing_size) {
  window_ = window;
  if (!settings_.auto_redraw) return;
  WindowDc screen(nullptr);
  auto backing = std::make_unique<Backing>();
  // At least one pixel each way, so that a window without an interior still gets a real bitmap.
  backing->size = SIZE{std::max(1L, backing_size.cx), std::max(1L, backing_size.cy)};
  // Made from the screen's context on purpose: a fresh memory context holds a monochrome bitmap,
  // and one compatible with it would lose the colours.
  backing->bitmap.reset(CreateCompatibleBitmap(screen.get(), backing->size.cx, backing->size.cy));
  backing->dc.reset(CreateCompatibleDC(screen.get()));
  if (!backing->bitmap || !backing->dc) Fail("cannot make the picture that keeps a form's drawing");
  SelectObject(backing->dc.get(), backing->bitmap.get());
  // Installed only when both handles exist, and before Cls, which then fills the new bitmap with
  // the back colour.
  backing_ = std::move(backing);
  Cls();
}

// Undoes what ran since Attach: the picture and cached handles go, and scale, colours and font
// return to their design values, so that the next Attach starts afresh. The user scale becomes 1
// by 1, never 0, because it serves as a divisor.
void Surface::Detach() {
  backing_.reset();
  window_ = nullptr;
  settings_ = design_settings_;
  user_left_ = user_top_ = 0;
  user_width_ = user_height_ = 1;
  fore_colour_ = design_fore_colour_;
  back_colour_ = design_back_colour_;
  font_ = design_font_;
  font_handle_.reset();
  back_brush_.reset();
}

void Surface::RegisterWindowClass() {
  WNDCLASSA existing;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // A second registration of the same class would fail, so repeated calls stop here.
  if (GetClassInfoA(instance, kPictureClass, &existing)) return;
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = &Surface::PictureProcedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.lpszClassName = kPictureClass;
  if (!RegisterClassA(&window_class)) Fail("cannot register the picture box window class");
}

LRESULT CALLBACK Surface::PictureProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* surface = static_cast<Surface*>(WindowOwner(window, message, lparam));
  // Messages that arrive before Attach has stored the window, such as those during its creation,
  // get the default handling.
  if (!surface || surface->window_ != window) return DefWindowProcA(window, message, wparam, lparam);
  try {
    switch (message) {
      case WM_ERASEBKGND:
        surface->EraseBackground(reinterpret_cast<HDC>(wparam));
        // Nonzero tells Windows that the background is done, even when EraseBackground left it to
        // the backing picture.
        return 1;
      case WM_PAINT: {
        PaintScope paint(window);
        surface->PaintBacking(paint.dc(), paint.area());
        return 0;
      }
    }
  } catch (...) {
    // An exception must not pass through Windows' own frames, so it is kept here for the toolkit
    // to rethrow later.
    KeepFailure(std::current_exception());
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

SIZE Surface::Interior() const {
  if (!window_) return design_interior_;
  RECT inside;
  GetClientRect(window_, &inside);
  return SIZE{inside.right, inside.bottom};
}

// Made at first use and kept. The surface owns the handle, which is valid until SetBackColour or
// Detach drops it.
HBRUSH Surface::back_brush() const {
  if (!back_brush_) back_brush_.reset(CreateSolidBrush(back_colour_));
  return static_cast<HBRUSH>(back_brush_.get());
}

HFONT Surface::font_handle() const {
  if (!font_handle_) font_handle_.reset(CreateFontHandle(font_));
  return static_cast<HFONT>(font_handle_.get());
}

void Surface::EraseBackground(HDC dc) const {
  if (backing_) return;  // the backing picture covers the whole window when it is painted
  RECT inside;
  GetClientRect(window_, &inside);
  FillRect(dc, &inside, back_brush());
}

void Surface::PaintBacking(HDC dc, const RECT& area) const {
  if (!backing_) return;
  // Picture and window share pixel coordinates, so the invalid area is copied from the same place,
  // unscaled.
  BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
         backing_->dc.get(), area.left, area.top, SRCCOPY);
}

double Surface::UnitsPerPixelX() const {
  switch (settings_.scale_mode) {
    case ScaleMode::kTwips: return TwipsPerPixelX();
    case ScaleMode::kPixels: return 1.0;
    // A user width of 100 over 400 pixels gives 0.25 units per pixel, so with left 0 ToPixelsX(50)
    // is 200. The minimum of 1 avoids dividing by an empty interior.
    case ScaleMode::kUser: return user_width_ / std::max(1L, Interior().cx);
  }
  return 1.0;
}

double Surface::UnitsPerPixelY() const {
  switch (settings_.scale_mode) {
    case ScaleMode::kTwips: return TwipsPerPixelY();
    case ScaleMode::kPixels: return 1.0;
    case ScaleMode::kUser: return user_height_ / std::max(1L, Interior().cy);
  }
  return 1.0;
}

double Surface::OriginX() const { return settings_.scale_mode == ScaleMode::kUser ? user_left_ : 0.0; }
double Surface::OriginY() const { return settings_.scale_mode == ScaleMode::kUser ? user_top_ : 0.0; }

double Surface::ToPixelsX(double x) const { return (x - OriginX()) / UnitsPerPixelX(); }
double Surface::ToPixelsY(double y) const { return (y - OriginY()) / UnitsPerPixelY(); }
double Surface::ToPixelsWidth(double width) const { return width / UnitsPerPixelX(); }
double Surface::ToPixelsHeight(double height) const { return height / UnitsPerPixelY(); }
double Surface::FromPixelsX(double x) const { return OriginX() + x * UnitsPerPixelX(); }
double Surface::FromPixelsY(double y) const { return OriginY() + y * UnitsPerPixelY(); }
double Surface::FromPixelsWidth(double width) const { return width * UnitsPerPixelX(); }
double Surface::FromPixelsHeight(double height) const { return height * UnitsPerPixelY(); }

void Surface::SetScaleMode(ScaleMode mode) {
  if (mode == ScaleMode::kUser) {
    // Freezes the present scale as a user scale. The arguments are worked out in the old mode: 200
    // pixels at 15 twips become a width of 3000, still 15 units per pixel.
    SetScale(OriginX(), OriginY(), ScaleWidth(), ScaleHeight());
  } else {
    settings_.scale_mode = mode;
  }
}

void Surface::SetScale(double left, double top, double width, double height) {
  // Checked before anything is stored, so a refused scale leaves the old one in force; the
  // conversions to pixels divide by these values.
  if (width == 0 || height == 0) FailArgument("a scale needs a width and a height");
  user_left_ = left;
  user_top_ = top;
  user_width_ = width;
  user_height_ = height;
  settings_.scale_mode = ScaleMode::kUser;
}

void Surface::SetScaleHeight(double height) { SetScale(OriginX(), OriginY(), ScaleWidth(), height); }

double Surface::ScaleWidth() const { return Interior().cx * UnitsPerPixelX(); }
double Surface::ScaleHeight() const { return Interior().cy * UnitsPerPixelY(); }

void Surface::SetBackColour(COLORREF colour) {
  back_colour_ = colour;
  // The cached brush has the old colour; dropping it makes Cls below create the new one. Cls also
  // wipes what was drawn.
  back_brush_.reset();
  if (!window_) return;
  Cls();
  // Labels and other controls that take the surface's colour follow it.
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Surface::SetFont(const Font& font) {
  font_ = font;
  font_handle_.reset();
}

// With auto-redraw the drawing goes to the backing picture and reaches the screen at the next
// paint; otherwise it goes straight to the window and is lost once that area is repainted.
template <typename Drawing>
void Surface::Draw(Drawing&& drawing) {
  if (!window_) Fail("there is nothing to draw on: the form is not loaded");
  if (backing_) {
    drawing(backing_->dc.get());
    InvalidateRect(window_, nullptr, FALSE);
    return;
  }
  WindowDc dc(window_);
  drawing(dc.get());
}

void Surface::Line(double x1, double y1, double x2, double y2, COLORREF colour) {
  if (settings_.draw_style == DrawStyle::kInvisible) return;
  Draw([&](HDC dc) {
    // Declared before its Selected, so that the old pen is back in the context before this one is
    // deleted. The other drawing methods keep the same order.
    platform::UniqueGdiObject pen(CreatePen(PS_SOLID, 1, colour));
    Selected with_pen(dc, pen.get());
    // Set on each call because the backing context lives on and would keep the mode of the
    // previous drawing.
    SetROP2(dc, Rop2Of(settings_.draw_mode));
    MoveToEx(dc, Whole(ToPixelsX(x1)), Whole(ToPixelsY(y1)), nullptr);
    // LineTo leaves out the end point: from pixel 0 to 10 it paints 0 to 9.
    LineTo(dc, Whole(ToPixelsX(x2)), Whole(ToPixelsY(y2)));
  });
}

void Surface::Box(double x1, double y1, double x2, double y2, COLORREF colour) {
  Draw([&](HDC dc) {
    int left = Whole(ToPixelsX(std::min(x1, x2))), right = Whole(ToPixelsX(std::max(x1, x2)));
    int top = Whole(ToPixelsY(std::min(y1, y2))), bottom = Whole(ToPixelsY(std::max(y1, y2)));
    bool border = settings_.draw_style != DrawStyle::kInvisible;
    platform::UniqueGdiObject pen(border ? CreatePen(PS_SOLID, 1, colour) : nullptr);
    platform::UniqueGdiObject brush(settings_.fill_style == FillStyle::kSolid
                                        ? CreateSolidBrush(settings_.fill_colour)
                                        : nullptr);
    Selected with_pen(dc, border ? pen.get() : GetStockObject(NULL_PEN));
    Selected with_brush(dc, brush ? brush.get() : GetStockObject(NULL_BRUSH));
    SetROP2(dc, Rop2Of(settings_.draw_mode));
    // Without a pen the rectangle's inside loses its last row and column: give them back.
    int extra = border ? 1 : 2;
    // Rectangle excludes its right and bottom edges. For pixels 10 to 19, a border passes 20 and
    // no border passes 21; both cover 10 to 19.
    Rectangle(dc, left, top, right + extra, bottom + extra);
  });
}

void Surface::FilledBox(double x1, double y1, double x2, double y2, COLORREF colour) {
  Draw([&](HDC dc) {
    int left = Whole(ToPixelsX(std::min(x1, x2))), right = Whole(ToPixelsX(std::max(x1, x2)));
    int top = Whole(ToPixelsY(std::min(y1, y2))), bottom = Whole(ToPixelsY(std::max(y1, y2)));
    platform::UniqueGdiObject brush(CreateSolidBrush(colour));
    Selected with_brush(dc, brush.get());
    // Both corners are included, so pixels 10 to 19 give a width of 10 and equal corners paint one
    // pixel. Draw and fill styles play no part here.
    PatBlt(dc, left, top, right - left + 1, bottom - top + 1, PatternRopOf(settings_.draw_mode));
  });
}

void Surface::Print(double x, double y, const std::string& text, COLORREF colour) {
  Draw([&](HDC dc) {
    Selected with_font(dc, font_handle());
    // Keeps what is already drawn visible between the letters.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    TextOutA(dc, Whole(ToPixelsX(x)), Whole(ToPixelsY(y)), text.c_str(), static_cast<int>(text.size()));
  });
}

double Surface::TextWidth(const std::string& text) const {
  // Measures on the screen's context, so it works before the form is loaded.
  WindowDc screen(nullptr);
  Selected with_font(screen.get(), font_handle());
  SIZE extent{0, 0};
  GetTextExtentPoint32A(screen.get(), text.c_str(), static_cast<int>(text.size()), &extent);
  return FromPixelsWidth(extent.cx);
}

// Lines of the font's height, one for each line of the text.
double Surface::TextHeight(const std::string& text) const {
  WindowDc screen(nullptr);
  Selected with_font(screen.get(), font_handle());
  TEXTMETRICA metrics;
  GetTextMetricsA(screen.get(), &metrics);
  // Empty text counts as one line and a trailing newline adds one: "a\nb" in a font 13 pixels high
  // is 26 pixels.
  auto lines = 1 + std::count(text.begin(), text.end(), '\n');
  return FromPixelsHeight(static_cast<double>(metrics.tmHeight * lines));
}

void Surface::Cls() {
  if (!window_) return;
  if (backing_) {
    Selected with_brush(backing_->dc.get(), back_brush());
    // PATCOPY is given outright, so a not-xor mode left in the context does not affect the
    // clearing.
    PatBlt(backing_->dc.get(), 0, 0, backing_->size.cx, backing_->size.cy, PATCOPY);
  }
  InvalidateRect(window_, nullptr, TRUE);
}

void Surface::Refresh() {
  // RDW_UPDATENOW paints before the call returns, without waiting for the message loop.
  if (window_) RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

}  // namespace forms
