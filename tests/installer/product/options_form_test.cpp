// The options dialog: its rules between the component boxes, what Continue accepts, the
// browse buttons, and how RunOptionsDialog fills it and hands the choices on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "installer/driver/background_form.h"
#include "installer/driver/setup.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/product/product.h"
#include "tests/support/test_support.h"

namespace product {
namespace {

class OptionsFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    destination_ = root_.path() + "Quill\\";
  }
  void Run() {
    RunOptionsDialog(setup_.session, setup_.product, destination_, documents_,
                     [this](const std::string& mode) { asked_.push_back(mode); });
  }

  ::Setup setup_;
  testing_support::TempDirectory root_;
  std::string destination_;
  std::string documents_ = "c:\\trdocs";
  std::vector<std::string> asked_;
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(OptionsFormTest, OpensWithEveryComponentAndTheDirectoriesInUpperCase) {
  testing_support::DialogActs user(
      "frmOptions", {[&](forms::Form& form) {
        EXPECT_EQ(form.caption(), "Quillora Rirovoz");
        for (const char* box : {"CheckFull", "CheckPersonal", "CheckRivuVur"})
          EXPECT_EQ(form.ControlValue(box), "1") << box;
        EXPECT_EQ(form.ControlValue("TxtInstallDir"), Upper(root_.path() + "Quill"));
        EXPECT_EQ(form.ControlValue("TxtDocDir"), "C:\\TRDOCS");
        EXPECT_NEAR(form.left(), (forms::ScreenWidthTwips() - form.width()) / 2, 15);
        form.SetControlValue("TxtInstallDir", destination_);
        form.Press("CmdContinue");
      }});
  Run();
  EXPECT_TRUE(setup_.product.check_full && setup_.product.check_personal &&
              setup_.product.check_rivuvur);
  EXPECT_EQ(destination_, root_.path() + "Quill\\") << "typed with its backslash, taken as it is";
  EXPECT_EQ(documents_, "C:\\TRDOCS");
}

// The companion comes and goes with the personal edition; without the full product or the
// personal edition there is nothing to go on with.
TEST_F(OptionsFormTest, TheComponentRules) {
  testing_support::DialogActs user("frmOptions", {[&](forms::Form& form) {
                                     form.SetControlValue("CheckRivuVur", "0");
                                     EXPECT_EQ(form.ControlValue("CheckPersonal"), "0");
                                     form.SetControlValue("CheckRivuVur", "1");
                                     EXPECT_EQ(form.ControlValue("CheckPersonal"), "1");
                                     form.SetControlValue("CheckPersonal", "0");
                                     EXPECT_EQ(form.ControlValue("CheckRivuVur"), "0");
                                     form.SetControlValue("CheckFull", "0");
                                     EXPECT_FALSE(form.control("CmdContinue").enabled());
                                     EXPECT_THROW(form.Press("CmdContinue"), platform::SetupError);
                                     form.SetControlValue("CheckFull", "1");
                                     EXPECT_TRUE(form.control("CmdContinue").enabled());
                                     form.SetControlValue("TxtInstallDir", destination_);
                                     form.Press("CmdContinue");
                                   }});
  Run();
  EXPECT_TRUE(setup_.product.check_full);
  EXPECT_FALSE(setup_.product.check_personal || setup_.product.check_rivuvur);
}

// Typed without its backslash, a directory that is not there is asked about: No keeps the
// dialog, Yes takes it, with its backslash.
TEST_F(OptionsFormTest, ADestinationThatIsNotThereIsAskedAbout) {
  const std::string typed = root_.path() + "New Place";
  testing_support::ScriptedMessageBoxes boxes({IDNO, IDYES});
  testing_support::DialogActs user("frmOptions", {[&](forms::Form& form) {
                                     form.SetControlValue("TxtInstallDir", typed);
                                     form.Press("CmdContinue");
                                     EXPECT_TRUE(form.visible()) << "No keeps the dialog";
                                     form.Press("CmdContinue");
                                   }});
  Run();
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text,
            "The destination directory:\n\n" + typed +
                "\\\n\ndoes not exist.  Do you want the directory to be created?");
  EXPECT_EQ(boxes.shown()[0].flags & 0xFF, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(destination_, typed + "\\");
}

TEST_F(OptionsFormTest, AnEmptyDocumentDirectoryBringsTheDialogBack) {
  testing_support::DialogActs user("frmOptions", {[&](forms::Form& form) {
                                                    form.SetControlValue("TxtInstallDir",
                                                                         destination_);
                                                    form.SetControlValue("TxtDocDir", "");
                                                    form.Press("CmdContinue");
                                                  },
                                                  [&](forms::Form& form) {
                                                    form.SetControlValue("TxtDocDir", "D:\\DOCS");
                                                    form.Press("CmdContinue");
                                                  }});
  Run();
  EXPECT_EQ(user.shown(), 2u);
  EXPECT_EQ(documents_, "D:\\DOCS");
}

// Browsing shows what was chosen in the box; the destination itself changes only on Continue.
TEST_F(OptionsFormTest, BrowsingFillsTheBoxesOnly) {
  forms::Form background{forms::FormDescription{.name = "frmSetup"}};
  setup_.session.background = &background;
  std::string before = destination_;
  std::vector<std::string> modes;
  auto ask = [&](const std::string& mode) {
    modes.push_back(mode);
    background.Tag = mode == "D" ? "E:\\CHOSEN\\" : "F:\\PAPERS\\";
    if (mode == "D") destination_ = background.Tag;
    setup_.session.dialog_result = 1;
  };
  testing_support::DialogActs user("frmOptions", {[&](forms::Form& form) {
                                     form.Press("CmdBrowse");
                                     EXPECT_EQ(form.ControlValue("TxtInstallDir"), "E:\\CHOSEN");
                                     EXPECT_EQ(destination_, before);
                                     form.Press("CmdBrowseDocDir");
                                     EXPECT_EQ(form.ControlValue("TxtDocDir"), "F:\\PAPERS");
                                     form.SetControlValue("TxtInstallDir", destination_);
                                     form.Press("CmdContinue");
                                   }});
  RunOptionsDialog(setup_.session, setup_.product, destination_, documents_, ask);
  EXPECT_EQ(modes, (std::vector<std::string>{"D", ""}));
  EXPECT_EQ(documents_, "F:\\PAPERS");
}

// Both Browse buttons through the real path dialog. A new destination agreed to there is
// taken at Continue without the same question again, and is not made by either dialog: the
// installation makes it, on record.
TEST_F(OptionsFormTest, BrowsingThroughThePathDialogAsksAboutANewDestinationOnce) {
  driver::BackgroundForm background(setup_);
  setup_.session.background = &background;
  std::string& destination = setup_.setup_info.destination_directory;
  std::string& documents = setup_.driver.document_directory;
  destination = destination_;
  documents = root_.path() + "Docs\\";
  const std::string fresh = root_.path() + "Fresh Place";
  const std::string papers = root_.path() + "Papers";
  for (const std::string& made : {documents, papers}) CreateDirectoryA(made.c_str(), nullptr);
  testing_support::ScriptedMessageBoxes boxes({IDYES});
  testing_support::DialogActs user(
      "frmOptions", {[&](forms::Form& options) {
        testing_support::DialogActs path_dialog(
            "frmPath", {[&](forms::Form& form) {
                          EXPECT_EQ(form.caption(), "Change Directory");
                          EXPECT_EQ(form.ControlValue("txtPath"), destination_);
                          form.SetControlValue("txtPath", fresh);
                          form.Press("cmdOK");
                        },
                        [&](forms::Form& form) {
                          EXPECT_EQ(form.ControlValue("dirDirs"), root_.path() + "Docs");
                          form.SetControlValue("dirDirs", papers);
                          form.Press("cmdOK");
                        }});
        options.Press("CmdBrowse");
        EXPECT_EQ(options.ControlValue("TxtInstallDir"), fresh);
        EXPECT_EQ(destination, destination_) << "changed on Continue only";
        options.Press("CmdBrowseDocDir");
        EXPECT_EQ(options.ControlValue("TxtDocDir"), papers);
        options.Press("CmdContinue");
      }});
  RunOptionsDialog(setup_.session, setup_.product, destination, documents,
                   [&background](const std::string& mode) { background.AskForDirectory(mode); });
  ASSERT_EQ(boxes.shown().size(), 1u) << "asked in the path dialog only";
  EXPECT_EQ(boxes.shown()[0].text, "The destination directory:\n\n" + fresh +
                                       "\\\n\ndoes not exist.  Do you want the directory to "
                                       "be created?");
  EXPECT_EQ(destination, fresh + "\\");
  EXPECT_EQ(documents, papers);
  EXPECT_EQ(GetFileAttributesA(fresh.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Sent back by the disk-space review, the dialog is filled afresh: every component again.
TEST_F(OptionsFormTest, ShownAgainEveryComponentIsCheckedAgain) {
  testing_support::DialogActs user(
      "frmOptions", {[&](forms::Form& form) {
                       form.SetControlValue("CheckPersonal", "0");
                       form.SetControlValue("TxtInstallDir", destination_);
                       form.Press("CmdContinue");
                     },
                     [&](forms::Form& form) {
                       for (const char* box : {"CheckFull", "CheckPersonal", "CheckRivuVur"})
                         EXPECT_EQ(form.ControlValue(box), "1") << box;
                       EXPECT_EQ(form.ControlValue("TxtInstallDir"), Upper(root_.path() + "Quill"));
                       form.SetControlValue("TxtInstallDir", destination_);
                       form.Press("CmdContinue");
                     }});
  Run();
  EXPECT_FALSE(setup_.product.check_personal);
  Run();
  EXPECT_TRUE(setup_.product.check_personal);
}

}  // namespace
}  // namespace product
