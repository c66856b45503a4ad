// The path dialog on real windows: what each mode shows at load, what OK accepts and refuses,
// the question about a new destination, the ways out, and the two lists that follow each
// other and the drives that cannot be read.

#include "installer/messages/path_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/messages/dialogs.h"
#include "installer/platform/forms.h"
#include "installer/platform/windows_services.h"
#include "installer/text/path_text.h"
#include "tests/support/test_support.h"

namespace messages {
namespace {

using testing_support::DialogActs;
using testing_support::ScriptedMessageBoxes;

constexpr char kNewDestinationQuestion[] =
    "does not exist.  Do you want the directory to be created?";

std::string WithoutBackslash(const std::string& path) { return path.substr(0, path.size() - 1); }

std::string CurrentDirectory() {
  char buffer[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof buffer, buffer);
  return buffer;
}

class PathFormTest : public ::testing::Test {
 protected:
  PathFormTest() {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    for (const std::string* directory : {&source_, &destination_, &documents_})
      CreateDirectoryA(directory->c_str(), nullptr);
  }
  ~PathFormTest() override { SetCurrentDirectoryA(starting_directory_.c_str()); }

  void Show(const std::string& mode) {
    background_.Tag = mode;
    ShowPathDialog(setup_.session, background_, {source_, destination_, documents_});
  }
  // Shows the dialog in the mode with the one act, and expects it to be left with OK or Cancel.
  void ShowWith(const std::string& mode, std::function<void(forms::Form&)> act) {
    DialogActs user("frmPath", {std::move(act)});
    Show(mode);
    EXPECT_EQ(user.shown(), 1u);
    EXPECT_EQ(setup_.session.busy_count, 0);
  }

  const std::string starting_directory_ = CurrentDirectory();
  testing_support::TempDirectory scratch_;
  ::Setup setup_;
  forms::Form background_{forms::FormDescription{.name = "frmSetup"}};
  std::string source_ = scratch_ / "disk\\";
  std::string destination_ = scratch_ / "Quill\\";
  std::string documents_ = scratch_ / "Papers\\";
};

struct LoadCase {
  const char* name;
  std::string mode;
  std::string caption;
  std::string prompt;
  std::string cancel;
};

TEST_F(PathFormTest, EachModeShowsItsTextsAndStartsFromItsDirectory) {
  const std::string destination_prompt = "Enter or select a destination directory.";
  const LoadCase cases[] = {
      {"source", "S", "Install From",
       "Please enter the drive or path containing the Quillora Rirovoz source files.",
       "E&xit Setup"},
      {"destination", "D", "Change Directory", destination_prompt, "Cancel"},
      {"destination in lower case", "d", "Change Directory", destination_prompt, "Cancel"},
      {"documents", "", "Change Directory", destination_prompt, "Cancel"},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool source = c.mode == "S";
    const std::string& listed = source ? source_ : c.mode.empty() ? documents_ : destination_;
    ShowWith(c.mode, [&](forms::Form& form) {
      EXPECT_EQ(form.caption(), c.caption);
      EXPECT_EQ(form.ControlValue("lblPrompt"), c.prompt);
      EXPECT_EQ(form.ControlValue("lblPath"), "&Path:");
      EXPECT_EQ(form.ControlValue("lblDirs"), "&Directories:");
      EXPECT_EQ(form.ControlValue("lblDrives"), "Dri&ves:");
      EXPECT_EQ(form.ControlValue("cmdOK"), "OK");
      EXPECT_EQ(form.ControlValue("cmdCancel"), c.cancel);
      EXPECT_EQ(form.ControlValue("dirDirs"), WithoutBackslash(listed));
      // The box starts from the destination in both of its modes, from the list's own
      // directory for the source.
      EXPECT_EQ(form.ControlValue("txtPath"), source ? WithoutBackslash(source_) : destination_);
      EXPECT_TRUE(text::SameIgnoringCase(form.ControlValue("drvDrives"), listed.substr(0, 2)));
      EXPECT_TRUE(text::SameIgnoringCase(CurrentDirectory(), WithoutBackslash(listed)));
      form.Press(source ? "cmdOK" : "cmdCancel");
    });
  }
}

// A destination that is not there shows its drive's root; one on no drive at all, the root of
// the installer's own drive.
TEST_F(PathFormTest, AListThatCannotShowItsDirectoryFallsBackToARoot) {
  char program[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  const std::string program_root = std::string(program).substr(0, 3);
  ASSERT_EQ(GetDriveTypeA("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  struct Case {
    std::string destination;
    std::string listed;
  } cases[] = {
      {scratch_ / "not\\there\\", scratch_.path().substr(0, 3)},
      {"Q:\\QUILL\\", program_root},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    destination_ = c.destination;
    ShowWith("D", [&](forms::Form& form) {
      EXPECT_TRUE(text::SameIgnoringCase(form.ControlValue("dirDirs"), c.listed));
      EXPECT_EQ(form.ControlValue("txtPath"), c.destination);
      form.Press("cmdCancel");
    });
  }
}

TEST_F(PathFormTest, OkTakesAUsableDirectoryWithItsBackslash) {
  ScriptedMessageBoxes boxes;
  ShowWith("D", [&](forms::Form& form) {
    form.SetControlValue("txtPath", WithoutBackslash(documents_));
    form.Press("cmdOK");
  });
  EXPECT_EQ(background_.Tag, documents_);
  EXPECT_EQ(setup_.session.dialog_result, 1);
  EXPECT_TRUE(boxes.shown().empty());
}

// A refused text is explained and the dialog stays, with the focus in the box, for another.
TEST_F(PathFormTest, OkRefusesWhatIsNoUsableDirectoryAndStays) {
  struct Case {
    std::string mode;
    std::string typed;
    std::string box_start;
  } cases[] = {
      {"D", "C:", "The specified directory:"},
      {"D", "Quill", "The specified directory:"},
      {"S", scratch_ / "missing", "The directory doesn't exist!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ScriptedMessageBoxes boxes;
    DialogActs user("frmPath", {[&](forms::Form& form) {
                      form.SetControlValue("txtPath", c.typed);
                      form.Press("cmdOK");
                      EXPECT_TRUE(form.visible());
                      EXPECT_EQ(GetFocus(), form.control("txtPath").window());
                      form.SetControlValue("txtPath", destination_);
                      form.Press("cmdOK");
                    }});
    Show(c.mode);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Invalid Directory Name");
    EXPECT_EQ(boxes.shown()[0].text.rfind(c.box_start, 0), 0u) << boxes.shown()[0].text;
    EXPECT_EQ(background_.Tag, destination_);
    EXPECT_EQ(setup_.session.busy_count, 0);
  }
}

// A new destination is asked about: No keeps the dialog, Yes takes the path and leaves the
// making of the directory to the installation, which records it. Asked once only.
TEST_F(PathFormTest, ANewDestinationIsAskedAboutOnceAndNotMade) {
  const std::string fresh = scratch_ / "New Place\\";
  ScriptedMessageBoxes boxes({IDNO, IDYES});
  DialogActs user("frmPath", {[&](forms::Form& form) {
                                form.SetControlValue("txtPath", fresh);
                                form.Press("cmdOK");
                                EXPECT_TRUE(form.visible()) << "No keeps the dialog";
                                EXPECT_EQ(GetFocus(), form.control("txtPath").window());
                                form.Press("cmdOK");
                              },
                              [&](forms::Form& form) {
                                form.SetControlValue("txtPath", fresh);
                                form.Press("cmdOK");
                              }});
  Show("D");
  EXPECT_EQ(background_.Tag, fresh);
  EXPECT_EQ(setup_.session.dialog_result, 1);
  EXPECT_EQ(GetFileAttributesA(fresh.c_str()), INVALID_FILE_ATTRIBUTES) << "made at once";
  Show("D");  // the same new directory again: agreed already
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text,
            "The destination directory:\n\n" + fresh + "\n\n" + kNewDestinationQuestion);
  EXPECT_EQ(boxes.shown()[0].title, "Quillora Rirovoz Setup");
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(GetFileAttributesA(fresh.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(setup_.session.busy_count, 0);
}

// The destination the installation has already is not asked about, even when it is not
// there yet; nor is a new directory for the documents.
TEST_F(PathFormTest, TheCurrentDestinationAndDocumentDirectoriesAreNotAskedAbout) {
  destination_ = scratch_ / "not yet\\";
  ScriptedMessageBoxes boxes;
  for (const std::string mode : {"D", ""}) {
    SCOPED_TRACE(mode);
    ShowWith(mode, [&](forms::Form& form) {
      form.SetControlValue("txtPath", WithoutBackslash(destination_) + (mode.empty() ? "2" : ""));
      form.Press("cmdOK");
    });
    EXPECT_EQ(setup_.session.dialog_result, 1);
  }
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(background_.Tag, WithoutBackslash(destination_) + "2\\");
}

// Cancel, Esc and the close box leave the Tag as it was and give result 2.
TEST_F(PathFormTest, CancellingLeavesTheTagAndGivesResultTwo) {
  const std::vector<std::function<void(forms::Form&)>> ways = {
      [](forms::Form& form) { form.Press("cmdCancel"); },
      [](forms::Form& form) { PostMessageA(form.window(), WM_SYSCOMMAND, SC_CLOSE, 0); },
      [](forms::Form& form) {
        HWND focus = GetFocus();
        PostMessageA(focus ? focus : form.window(), WM_KEYDOWN, VK_ESCAPE, 0);
      },
  };
  for (std::size_t way = 0; way < ways.size(); ++way) {
    SCOPED_TRACE(way);
    setup_.session.dialog_result = 1;
    ShowWith("D", [&](forms::Form& form) {
      form.SetControlValue("txtPath", documents_);
      ways[way](form);
    });
    EXPECT_EQ(background_.Tag, "D");
    EXPECT_EQ(setup_.session.dialog_result, 2);
  }
}

// For the source directory there is no way out but a directory or the end of the
// installation: Cancel and the close box ask first, and the dialog stays when the user
// declines.
TEST_F(PathFormTest, LeavingTheSourceDialogEndsTheInstallationOnceConfirmed) {
  testing_support::ProgramEndCatcher end;
  ScriptedMessageBoxes boxes({IDNO, IDNO, IDYES});
  setup_.session.dialog_result = 0;
  DialogActs user("frmPath", {[](forms::Form& form) { form.Press("cmdCancel"); },
                              [](forms::Form& form) {
                                PostMessageA(form.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
                              },
                              [](forms::Form& form) { form.Press("cmdCancel"); }});
  UINT exit_code = 0;
  try {
    Show("S");
  } catch (const testing_support::ProgramEnded& ended) {
    exit_code = ended.exit_code;
  }
  EXPECT_EQ(exit_code, 3u);
  EXPECT_EQ(user.shown(), 3u);
  int questions = 0;
  for (const testing_support::ShownMessageBox& box : boxes.shown())
    questions += box.text == "Are you sure you want to Exit?";
  EXPECT_EQ(questions, 3);
  EXPECT_EQ(setup_.session.dialog_result, 0);
}

// The directory list takes the current directory and the box along; should the current
// directory not follow, nothing else does.
TEST_F(PathFormTest, ChoosingADirectoryFillsTheBoxAndMakesItCurrent) {
  const std::string inner = destination_ + "Inner";
  CreateDirectoryA(inner.c_str(), nullptr);
  ShowWith("D", [&](forms::Form& form) {
    form.SetControlValue("dirDirs", inner);
    EXPECT_EQ(form.ControlValue("txtPath"), inner);
    EXPECT_TRUE(text::SameIgnoringCase(CurrentDirectory(), inner));
    {
      platform::Replaced<&platform::WindowsServices::SetCurrentDirectoryA> refused(
          [](LPCSTR) { return FALSE; });
      form.SetControlValue("dirDirs", WithoutBackslash(documents_));
    }
    EXPECT_EQ(form.ControlValue("dirDirs"), WithoutBackslash(documents_));
    EXPECT_EQ(form.ControlValue("txtPath"), inner);
    form.Press("cmdOK");
  });
  EXPECT_EQ(background_.Tag, inner + "\\");
}

// A drive that can be read takes the list there; one that cannot is asked about with Retry
// and Cancel under the dialog's caption, and Cancel puts the drive that was there back.
TEST_F(PathFormTest, ADriveThatCannotBeReadGivesWayToThePreviousOne) {
  const std::string disk =
      testing_support::WindowsPathOfUnix(*testing_support::ExtraDriveBacking('e'));
  ScriptedMessageBoxes boxes({IDCANCEL});
  ShowWith("D", [&](forms::Form& form) {
    form.SetControlValue("drvDrives", "f:");
    EXPECT_EQ(form.ControlValue("dirDirs"), "F:\\");
    EXPECT_EQ(form.ControlValue("txtPath"), "F:\\");
    EXPECT_TRUE(boxes.shown().empty());
    // The disk is taken out of drive E: while the dialog is up.
    testing_support::RemoveTree(disk);
    form.SetControlValue("drvDrives", "e:");
    EXPECT_EQ(form.ControlValue("drvDrives"), "f:");
    EXPECT_EQ(form.ControlValue("dirDirs"), "F:\\");
    form.Press("cmdCancel");
  });
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].title, "Change Directory");
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
  EXPECT_NE(boxes.shown()[0].text.find("Cannot read drive e:"), std::string::npos)
      << boxes.shown()[0].text;
}

}  // namespace
}  // namespace messages
