// The product's icons for the components chosen, made for real with the install log on: on
// Windows NT 3.51 through the installer's own Program Manager conversation or, for an
// administrator, through the helper library's common group; on Windows NT 4.0 with the rivu
// vur's shortcut on the desktop that all users share.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/groups/groups.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/shell_folder_path.h"
#include "installer/platform/win_handles.h"
#include "installer/product/product.h"
#include "installer/session/install_log.h"
#include "installer/text/path_files.h"
#include "tests/installer/groups/groups_fixture.h"
#include "tests/support/recording_server.h"
#include "tests/support/test_support.h"

namespace product {
namespace {

using groups::DdeHolderDesign;
using groups::IsNt351;

// While it lives, this thread acts with a token that nobody may read. The helper library
// judges the caller by the thread's token and, unable to read it, does not count the caller
// as an administrator: the installer runs as a user without administrator rights would.
class NonAdministratorThread {
 public:
  NonAdministratorThread() {
    SECURITY_DESCRIPTOR no_access;
    ACL empty_dacl;
    platform::UniqueKernelHandle process_token;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &no_access, FALSE};
    taken_ = ::InitializeSecurityDescriptor(&no_access, SECURITY_DESCRIPTOR_REVISION) &&
             ::InitializeAcl(&empty_dacl, sizeof empty_dacl, ACL_REVISION) &&
             ::SetSecurityDescriptorDacl(&no_access, TRUE, &empty_dacl, FALSE) &&
             ::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY,
                                process_token.put()) &&
             ::DuplicateTokenEx(process_token.get(), TOKEN_ALL_ACCESS, &attributes,
                                SecurityImpersonation, TokenImpersonation, token_.put()) &&
             ::SetThreadToken(nullptr, token_.get());
  }
  ~NonAdministratorThread() { ::RevertToSelf(); }
  bool taken() const { return taken_; }

 private:
  platform::UniqueKernelHandle token_;
  bool taken_ = false;
};

class ProductIconsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    for (const char* program : {"TRAUTMK.EXE", "QUILLORA.EXE", "RivuVur.exe"})
      testing_support::WriteFileBytes(root_ / program, "MZ");
    std::string directory = root_.path();
    if (directory.back() != '\\') directory += '\\';
    places_ = {directory, directory, "QUILLORA.EXE"};
    product_.check_full = product_.check_personal = product_.check_rivuvur = true;
    groups_.current_program_group = "Tarn Ridge";
    session::EnableInstallLog(setup_.session, log_);
  }
  void TearDown() override {
    session::DisableInstallLog(setup_.session);
    ::DeleteFileA(desktop_link_.c_str());
    for (const testing_support::ShownMessageBox& box : boxes_.shown())
      ADD_FAILURE() << "a box was shown: " << box.text;
  }

  void CreateIcons() {
    CreateProductIcons(setup_.session, product_, groups_, setup_.helper, &holder_, places_);
  }
  // Each action on record, by its key and data.
  std::vector<std::string> Actions() {
    std::vector<std::string> actions;
    for (const platform::LogAction& action :
         platform::ParseInstallLog(testing_support::ReadFileBytes(log_)).actions) {
      EXPECT_EQ(action.state, platform::LogActionState::kCommitted) << action.key;
      actions.push_back(action.key + " " + action.data);
    }
    return actions;
  }
  static std::vector<std::string> Commands(const testing_support::RecordingServer& server) {
    std::vector<std::string> commands;
    for (const std::string& record : server.Records())
      if (record.rfind("REQUEST ", 0) != 0) commands.push_back(record);
    return commands;
  }

  // The installer's thread has COM ready for the helper library's shortcut.
  platform::ScopedComInit com_;
  testing_support::ScriptedMessageBoxes boxes_;
  ::Setup setup_;
  forms::Form holder_{DdeHolderDesign()};
  testing_support::TempDirectory root_;
  std::string log_ = root_ / "INSTLOG.000";
  ProductState product_;
  groups::GroupsState groups_;
  ProductPlaces places_;
  const std::string desktop_link_ = platform::CommonDesktopFolder() + "\\RivuVur.lnk";
};

TEST_F(ProductIconsTest, OnNt351AUserWithoutAdministratorRightsGetsTheInstallersOwnIcons) {
  if (!IsNt351()) GTEST_SKIP() << "Program Manager icons are made on Windows NT 3.51";
  NonAdministratorThread user;
  ASSERT_TRUE(user.taken()) << "error " << ::GetLastError();
  ASSERT_EQ(setup_.helper.RunningAsAdministrator(), 0);
  testing_support::RecordingServer server;
  CreateIcons();
  std::vector<std::string> expected;
  for (auto [program, title] : {std::pair{"TRAUTMK.EXE", "Quillora Rirovoz"},
                                {"QUILLORA.EXE", "Personal Quillora Rirovoz"},
                                {"RivuVur.exe", "RivuVur"}}) {
    expected.push_back("[ReplaceItem(\"" + std::string(title) + "\")]");
    expected.push_back("[AddItem(\"" + text::ShortPathOf(root_ / program) + " \",\"" + title +
                       "\",,,)]");
  }
  EXPECT_EQ(Commands(server), expected);
  EXPECT_EQ(Actions(), (std::vector<std::string>{
                           "ProgManItem \"Tarn Ridge\", \"Quillora Rirovoz\"",
                           "ProgManItem \"Tarn Ridge\", \"Personal Quillora Rirovoz\"",
                           "ProgManItem \"Tarn Ridge\", \"RivuVur\"",
                       }));
}

TEST_F(ProductIconsTest, OnNt351AnAdministratorsIconsGoThroughTheHelperLibrary) {
  if (!IsNt351()) GTEST_SKIP() << "Program Manager icons are made on Windows NT 3.51";
  ASSERT_NE(setup_.helper.RunningAsAdministrator(), 0)
      << "this test bed's user is an administrator";
  testing_support::RecordingServer server;
  CreateIcons();
  EXPECT_EQ(Commands(server),
            (std::vector<std::string>{
                "[AddItem(\"" + root_ / "TRAUTMK.EXE" + "\",\"Quillora Rirovoz\")]",
                "[AddItem(\"" + root_ / "QUILLORA.EXE" + "\",\"Personal Quillora Rirovoz\")]",
                "[AddItem(\"" + root_ / "RivuVur.exe" + "\",\"RivuVur\")]",
            }));
  EXPECT_EQ(Actions().size(), 3u);
}

// On Windows NT 4.0 the rivu vur is the application's main program behind a desktop shortcut
// (not RivuVur.exe). Leaving out a component leaves out its icon.
TEST_F(ProductIconsTest, OnNt40TheRivuVurIsADesktopShortcutToTheMainProgram) {
  if (IsNt351()) GTEST_SKIP() << "the desktop shortcut is made on Windows NT 4.0";
  product_.check_full = false;
  ::DeleteFileA(desktop_link_.c_str());
  testing_support::RecordingServer server;
  CreateIcons();
  EXPECT_EQ(Commands(server), (std::vector<std::string>{"[AddItem(\"" + root_ / "QUILLORA.EXE" +
                                                        "\",\"Personal Quillora Rirovoz\")]"}));
  EXPECT_TRUE(testing_support::FileExists(desktop_link_));
  EXPECT_EQ(Actions(), (std::vector<std::string>{
                           "ProgManItem \"Tarn Ridge\", \"Personal Quillora Rirovoz\"",
                           "PrivateFile \"" + desktop_link_ + "\"",
                       }));
}

}  // namespace
}  // namespace product
