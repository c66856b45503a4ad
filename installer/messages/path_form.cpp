#include "installer/messages/path_form.h"

#include <windows.h>

#include <cctype>

#include "installer/messages/dialog_helpers.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/windows_services.h"
#include "installer/session/messages.h"
#include "installer/setupinfo/path_checks.h"
#include "installer/text/path_text.h"

namespace messages {
namespace {

constexpr int kSourcePrompt = 300;
constexpr int kDestinationPrompt = 301;
constexpr int kChangeDirectoryCaption = 304;
constexpr int kInstallFromCaption = 305;
constexpr int kExitSetupCaption = 703;
constexpr int kCancelCaption = 705;
constexpr int kOkCaption = 714;
constexpr int kDrivesCaption = 715;
constexpr int kDirectoriesCaption = 716;
constexpr int kPathCaption = 717;

constexpr int kLongestTypedPath = 240;

forms::FormDescription PathDesign() {
  forms::FormDescription design;
  design.name = "frmPath";
  design.width = 5955;
  design.height = 4710;
  // The interior: the drive list lies near the bottom, and this machine's title bar and
  // frame must not cover it.
  design.size_is_interior = true;
  design.border = forms::BorderStyle::kFixedDialog;
  design.show_in_taskbar = false;
  design.font = forms::Font{.name = "MS Sans Serif", .size = 8.25, .bold = true};
  design.control_font = forms::Font{.name = "MS Sans Serif", .size = 8.25};
  design.controls = {
      {.type = forms::ControlType::kLabel, .name = "lblPrompt", .left = 204, .top = 204,
       .width = 5532, .height = 195, .auto_size = true, .word_wrap = true},
      {.type = forms::ControlType::kLabel, .name = "lblPath", .left = 210, .top = 750,
       .width = 1000, .height = 195, .auto_size = true},
      {.type = forms::ControlType::kTextBox, .name = "txtPath", .left = 204, .top = 1056,
       .width = 5532, .height = 288, .max_length = kLongestTypedPath},
      {.type = forms::ControlType::kLabel, .name = "lblDirs", .left = 210, .top = 1590,
       .width = 1000, .height = 195, .auto_size = true},
      {.type = forms::ControlType::kDirList, .name = "dirDirs", .left = 204, .top = 1896,
       .width = 3510, .height = 1605},
      {.type = forms::ControlType::kLabel, .name = "lblDrives", .left = 210, .top = 3870,
       .width = 1000, .height = 195, .auto_size = true},
      {.type = forms::ControlType::kDriveList, .name = "drvDrives", .left = 216, .top = 4140,
       .width = 3510, .height = 315},
      {.type = forms::ControlType::kButton, .name = "cmdOK", .left = 4170, .top = 1890,
       .width = 1560, .height = 420, .is_default = true},
      {.type = forms::ControlType::kButton, .name = "cmdCancel", .left = 4170, .top = 2640,
       .width = 1560, .height = 420, .is_cancel = true},
  };
  return design;
}

// Raises a flag for as long as it lives: a handler that changes its own control would
// otherwise run again from inside itself.
class RaisedFlag {
 public:
  explicit RaisedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RaisedFlag() { flag_ = false; }
  RaisedFlag(const RaisedFlag&) = delete;
  RaisedFlag& operator=(const RaisedFlag&) = delete;

 private:
  bool& flag_;
};

// Carries out a step that may fail; false when it failed. Laying out the dialog goes on past
// a failed step, which leaves what it could not set as it was.
template <typename Step>
bool Worked(Step&& step) {
  try {
    step();
    return true;
  } catch (const platform::SetupError&) {
    return false;
  }
}

bool BeginsWithDrive(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The root of the drive that holds the installer itself: the last place to show.
std::string ProgramDriveRoot() {
  char program[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  return std::string(program).substr(0, 3);
}

}  // namespace

PathForm::PathForm(session::Session& session, forms::Form& carrier, PathDirectories directories)
    : forms::Form(PathDesign()),
      session_(session),
      carrier_(carrier),
      directories_(std::move(directories)) {
  on_load = [this] { LayOut(); };
  control("dirDirs").on_change = [this] { DirectoryChanged(); };
  control("drvDrives").on_change = [this] { DriveChanged(); };
  control("cmdOK").on_click = [this] { AcceptIfUsable(); };
  control("cmdCancel").on_click = [this] { CancelByUser(); };
  on_query_unload = [this](int mode, bool& cancel) {
    if (mode == forms::kUnloadByProgram) return;
    cancel = true;
    CancelByUser();
  };
}

bool PathForm::IsMode(const char* mode) const { return text::SameIgnoringCase(mode_, mode); }

void PathForm::LayOut() {
  session::SetBusyPointer(session_, forms::kHourglassPointer);
  mode_ = carrier_.Tag;
  changing_directory_ = changing_drive_ = false;
  last_good_drive_.clear();
  const bool source = IsMode("S");
  must_exist_ = cancel_exits_ = source;
  SetCaption(session::LoadMessage(source ? kInstallFromCaption : kChangeDirectoryCaption));
  control("lblPrompt")
      .SetText(source ? session::LoadMessage(kSourcePrompt, {{"|1", session_.application_title}})
                      : session::LoadMessage(kDestinationPrompt));
  control("lblPath").SetText(session::LoadMessage(kPathCaption));
  control("lblDirs").SetText(session::LoadMessage(kDirectoriesCaption));
  control("lblDrives").SetText(session::LoadMessage(kDrivesCaption));
  control("cmdOK").SetText(session::LoadMessage(kOkCaption));
  control("cmdCancel").SetText(session::LoadMessage(source ? kExitSetupCaption : kCancelCaption));

  forms::Control& list = control("dirDirs");
  forms::Control& box = control("txtPath");
  auto show = [&list](const std::string& directory) {
    return Worked([&] { list.SetPath(directory); });
  };
  if (source) {
    if (!show(directories_.source)) show(ProgramDriveRoot());
    Worked([&] { box.SetText(list.path()); });
  } else {
    const std::string& destination = directories_.destination;
    if (!show(IsMode("D") ? destination : directories_.document) &&
        !(BeginsWithDrive(destination) && show(destination.substr(0, 2) + "\\")))
      show(ProgramDriveRoot());
    // The box starts with the destination in the document mode too.
    Worked([&] { box.SetText(destination); });
  }
  Worked([&] { control("drvDrives").SetDrive(list.path().substr(0, 2)); });
  Worked([&] { DriveChanged(); });

  session::SetBusyPointer(session_, forms::kDefaultPointer);
  CentreForm(session_, *this);
  box.SelectAllText();
}

void PathForm::DirectoryChanged() {
  if (changing_directory_) return;
  RaisedFlag guard(changing_directory_);
  const std::string path = control("dirDirs").path();
  if (!platform::Services().SetCurrentDirectoryA(path.c_str())) return;
  control("txtPath").SetText(path);
  // A network directory has no drive to show.
  if (BeginsWithDrive(path)) control("drvDrives").SetDrive(path.substr(0, 2));
}

void PathForm::DriveChanged() {
  if (changing_drive_) return;
  RaisedFlag guard(changing_drive_);
  forms::Control& drives = control("drvDrives");
  const std::string drive = drives.drive();
  if (drive.empty()) return;  // nothing chosen
  if (setupinfo::CheckDriveReady(session_, drive, caption())) {
    last_good_drive_ = drive;
    // The drive's current directory, or its root when that is gone (another disk); the
    // letter as paths are written, in capitals.
    std::string letter = drive;
    letter[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
    forms::Control& list = control("dirDirs");
    if (!Worked([&] { list.SetPath(letter); })) list.SetPath(letter + "\\");
  } else if (!last_good_drive_.empty()) {
    drives.SetDrive(last_good_drive_);
  }
}

void PathForm::AcceptIfUsable() {
  session::SetBusyPointer(session_, forms::kHourglassPointer);
  auto stay = [this] {
    control("txtPath").SetFocus();
    session::SetBusyPointer(session_, forms::kDefaultPointer);
  };
  std::string chosen =
      setupinfo::ValidatePath(session_, control("txtPath").text(), must_exist_, true);
  if (chosen.empty()) return stay();
  // The installation makes a new destination itself, on record; the current one is not
  // asked about even when it is not there yet.
  if (IsMode("D") && !text::SameDirectory(chosen, directories_.destination) &&
      !setupinfo::ConfirmDestination(session_, chosen))
    return stay();
  carrier_.Tag = chosen;
  session_.dialog_result = 1;
  Unload();
  session::SetBusyPointer(session_, forms::kDefaultPointer);
}

void PathForm::CancelByUser() {
  if (cancel_exits_) return session::QuitSetup(session_, this, session::kExitUserQuit);
  session_.dialog_result = 2;
  Unload();
}

void ShowPathDialog(session::Session& session, forms::Form& carrier, PathDirectories directories) {
  PathForm form(session, carrier, std::move(directories));
  form.ShowModal();
}

}  // namespace messages
