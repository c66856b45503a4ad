// frmProgramGroup: the name of the program group that the product's icons go into.
#include "installer/groups/groups.h"
#include "installer/messages/dialog_helpers.h"
#include "installer/platform/forms.h"

namespace groups {
namespace {

forms::FormDescription ProgramGroupDesign() {
  forms::FormDescription design;
  design.name = "frmProgramGroup";
  design.caption = "Program Group";
  design.width = 7710;
  design.height = 5355;
  // The interior: the buttons lie near the bottom, and this machine's title bar and frame
  // must not cover them.
  design.size_is_interior = true;
  design.border = forms::BorderStyle::kFixedDialog;
  design.show_in_taskbar = false;
  design.controls = {
      {.type = forms::ControlType::kImage, .name = "picInstall", .left = 120, .top = 480,
       .width = 960, .height = 900, .icon = forms::StandardIcon::kApplication},
      {.type = forms::ControlType::kLabel, .name = "Label1", .left = 1680, .top = 480,
       .width = 4575, .height = 615,
       .caption = "Setup will add program icons to the Program Group  listed below. You may "
                  "type a new group name, or select one from the existing groups list."},
      {.type = forms::ControlType::kLabel, .name = "Label2", .left = 1680, .top = 1320,
       .width = 1455, .height = 375, .caption = "Program Group:"},
      {.type = forms::ControlType::kTextBox, .name = "TxtGroupName", .left = 1680, .top = 1800,
       .width = 4575, .height = 375},
      {.type = forms::ControlType::kLabel, .name = "Label3", .left = 1680, .top = 2400,
       .width = 1215, .height = 375, .caption = "Existing Groups:"},
      {.type = forms::ControlType::kListBox, .name = "GroupList", .left = 1680, .top = 2880,
       .width = 4575, .height = 1395, .sorted = true},
      {.type = forms::ControlType::kButton, .name = "cmdContinue", .left = 1680, .top = 4680,
       .width = 1575, .height = 375, .caption = "Continue", .is_default = true},
      {.type = forms::ControlType::kButton, .name = "cmdExit", .left = 4680, .top = 4680,
       .width = 1575, .height = 375, .caption = "Exit"},
  };
  return design;
}

class ProgramGroupForm : public forms::Form {
 public:
  ProgramGroupForm(session::Session& session, std::string& program_group_name)
      : forms::Form(ProgramGroupDesign()), name_(program_group_name) {
    forms::Control& list = control("GroupList");
    list.on_dbl_click = [this, &list] {
      if (list.ListIndex() >= 0) control("TxtGroupName").SetText(list.Item(list.ListIndex()));
    };
    control("cmdContinue").on_click = [this] {
      name_ = control("TxtGroupName").text();
      Unload();
    };
    messages::LetTheUserExit(session, *this, "cmdExit");
  }

 private:
  std::string& name_;
};

}  // namespace

void ShowProgramGroupDialog(session::Session& session, std::string& program_group_name,
                            const std::vector<std::string>& existing_groups) {
  ProgramGroupForm form(session, program_group_name);
  form.Load();
  form.SetCaption(session.application_title);
  form.Move((forms::ScreenWidthTwips() - form.width()) / 2,
            (forms::ScreenHeightTwips() - form.height()) / 2);
  for (const std::string& group : existing_groups) form.control("GroupList").AddItem(group);
  form.control("TxtGroupName").SetText(program_group_name);
  form.ShowModal();
}

}  // namespace groups
