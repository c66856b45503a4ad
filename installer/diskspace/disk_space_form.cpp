// frmDskSpace: the drives that lack space, with what each needs and has, and the choice to
// change the destination, to install all the same, or to leave.
#include "installer/diskspace/disk_space.h"

#include <cmath>
#include <iterator>
#include <string>

#include "installer/diskspace/disk_space_rows.h"
#include "installer/messages/dialog_helpers.h"
#include "installer/platform/forms.h"
#include "installer/session/messages.h"

namespace diskspace {
namespace {

constexpr int kExitSetupCaption = 703;
constexpr int kInstallNowCaption = 707;
constexpr int kChangeDriveCaption = 708;
constexpr int kDriveHeading = 709;
constexpr int kSpaceAvailableHeading = 710;
constexpr int kSpaceNeededHeading = 711;
constexpr int kSpaceRequiredHeading = 712;
constexpr int kNotEnoughSpaceText = 713;
constexpr int kInstallNow = 1;
constexpr int kChangeDrive = 2;

// The four columns of a row, left to right, each a label array whose element 0 is the
// hidden template of its column.
constexpr const char* kRowColumns[] = {"lblDisk", "lblReq", "lblAvail", "lblNeed"};

std::string Element(const char* array, std::size_t index) {
  return std::string(array) + "(" + std::to_string(index) + ")";
}

forms::FormDescription DiskSpaceDesign() {
  using forms::Alignment;
  using forms::ControlType;
  forms::FormDescription design;
  design.name = "frmDskSpace";
  design.width = 5355;
  design.height = 2550;
  // The interior, so that the rectangles stand as far from the right edge as from the left;
  // the height is set at load from the rows.
  design.size_is_interior = true;
  design.border = forms::BorderStyle::kFixedDialog;
  design.show_in_taskbar = false;
  design.font = forms::Font{.name = "MS Sans Serif", .size = 8.25, .bold = true};
  design.control_font = forms::Font{.name = "MS Sans Serif", .size = 8.25};
  design.drawing.auto_redraw = true;
  design.controls = {
      {.type = ControlType::kLabel, .name = "lblNoSpace", .left = 195, .top = 150,
       .auto_size = true},
      {.type = ControlType::kShape, .name = "shpHeading", .left = 192, .top = 744, .width = 4980,
       .height = 480},
      // On the first line of the headings beside it, which fit on one line each here.
      {.type = ControlType::kLabel, .name = "lblDiskH", .left = 240, .top = 804, .auto_size = true},
      {.type = ControlType::kLabel, .name = "lblReqH", .left = 804, .top = 804, .width = 1260,
       .height = 408, .alignment = Alignment::kRight, .word_wrap = true},
      {.type = ControlType::kLabel, .name = "lblAvailH", .left = 2352, .top = 804, .width = 1260,
       .height = 408, .alignment = Alignment::kRight, .word_wrap = true},
      // The last column stands as far from the rectangle's right edge as the first from its
      // left edge: its figures do not touch the line.
      {.type = ControlType::kLabel, .name = "lblNeedH", .left = 3864, .top = 804, .width = 1260,
       .height = 408, .alignment = Alignment::kRight, .word_wrap = true},
      {.type = ControlType::kShape, .name = "shpSpace", .left = 192, .top = 1224, .width = 4980},
      {.type = ControlType::kLabel, .name = "lblDisk(0)", .left = 240, .top = 1308, .width = 504,
       .height = 216, .visible = false, .border = true},
      {.type = ControlType::kLabel, .name = "lblReq(0)", .left = 804, .top = 1308, .width = 1260,
       .height = 216, .visible = false, .alignment = Alignment::kRight, .border = true},
      {.type = ControlType::kLabel, .name = "lblAvail(0)", .left = 2340, .top = 1308,
       .width = 1260, .height = 216, .visible = false, .alignment = Alignment::kRight,
       .border = true},
      {.type = ControlType::kLabel, .name = "lblNeed(0)", .left = 3864, .top = 1308, .width = 1260,
       .height = 216, .visible = false, .alignment = Alignment::kRight, .border = true},
      {.type = ControlType::kButton, .name = "cmdChgDrv", .left = 192, .top = 1968, .width = 1560,
       .height = 420, .is_default = true},
      {.type = ControlType::kButton, .name = "cmdInstall", .left = 1875, .top = 1965,
       .width = 1560, .height = 420},
      {.type = ControlType::kButton, .name = "cmdExit", .left = 3570, .top = 1965, .width = 1560,
       .height = 420, .is_cancel = true},
  };
  return design;
}

class DiskSpaceForm : public forms::Form {
 public:
  DiskSpaceForm(session::Session& session, const DiskSpaceState& disk)
      : forms::Form(DiskSpaceDesign()), session_(session), disk_(disk) {
    on_load = [this] { LayOut(); };
    control("cmdInstall").on_click = [this] { Answer(kInstallNow); };
    control("cmdChgDrv").on_click = [this] { Answer(kChangeDrive); };
    messages::LetTheUserExit(session_, *this, "cmdExit");
  }

 private:
  // Texts from the message table, a row per drive below the headings, the rectangle round the
  // rows, the buttons below it and the window as high as they need, the separator above the
  // buttons, the window centred on the screen.
  void LayOut() {
    control("cmdExit").SetText(session::LoadMessage(kExitSetupCaption));
    control("cmdInstall").SetText(session::LoadMessage(kInstallNowCaption));
    control("cmdChgDrv").SetText(session::LoadMessage(kChangeDriveCaption));
    control("lblDiskH").SetText(session::LoadMessage(kDriveHeading));
    control("lblAvailH").SetText(session::LoadMessage(kSpaceAvailableHeading));
    control("lblNeedH").SetText(session::LoadMessage(kSpaceNeededHeading));
    control("lblReqH").SetText(session::LoadMessage(kSpaceRequiredHeading));
    control("lblNoSpace").SetText(session::LoadMessage(kNotEnoughSpaceText));
    SetCaption(session_.setup_title);

    forms::Control& rows_frame = control("shpSpace");
    const forms::ControlDescription& row_template =
        control(Element(kRowColumns[0], 0)).description();
    DiskSpaceLayout layout = LayOutDiskSpaceRows(
        {.first_row_top = row_template.top,
         .row_template_height = row_template.height,
         .rows_frame_top = rows_frame.description().top,
         .button_height = control("cmdChgDrv").description().height,
         .interior_width = static_cast<int>(std::lround(drawing().ScaleWidth()))},
        disk_.drives.size());

    for (std::size_t entry = 1; entry <= disk_.drives.size(); ++entry) {
      DiskSpaceRow row = DiskSpaceRowOf(disk_, entry);
      const std::string* texts[] = {&row.drive, &row.required, &row.available, &row.needed};
      for (std::size_t column = 0; column < std::size(kRowColumns); ++column) {
        forms::ControlDescription element = control(Element(kRowColumns[column], 0)).description();
        element.name = Element(kRowColumns[column], entry);
        element.top = layout.row_tops[entry - 1];
        element.caption = *texts[column];
        element.visible = true;
        // The templates' border marks them in the design; the rows show without it.
        element.border = false;
        AddControl(element);
      }
    }
    rows_frame.SetHeight(layout.rows_frame_height);
    for (const char* button : {"cmdChgDrv", "cmdInstall", "cmdExit"})
      control(button).SetTop(layout.buttons_top);
    Resize(width(), layout.window_height);
    messages::DrawEtchedLine(*this, layout.etched_line_left, layout.etched_line_top,
                             layout.etched_line_length);
    messages::CentreForm(session_, *this);
  }

  void Answer(int result) {
    session_.dialog_result = result;
    Unload();
  }

  session::Session& session_;
  const DiskSpaceState& disk_;
};

}  // namespace

int ShowDiskSpaceDialog(session::Session& session, const DiskSpaceState& disk) {
  DiskSpaceForm form(session, disk);
  form.ShowModal();
  return session.dialog_result;
}

}  // namespace diskspace
