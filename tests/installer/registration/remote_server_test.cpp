// The network details of remote servers, read from a real setup information file, and the
// invalid-line box that a malformed value ends the installation with.

#include "installer/registration/remote_server.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <vector>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "tests/support/test_support.h"

namespace registration {
namespace {

using testing_support::ProgramEnded;
using testing_support::ScriptedMessageBoxes;

// Checks ReadRemoteServerInfo from end to end against a real setup information file. The fixture
// writes a file whose numbered "Remote" keys hold good, empty and malformed values, and each test
// reads some of them into an entry that already names a file. A good value fills the three network
// details, a missing or empty one answers false without a box, and a malformed one shows a box and
// ends the program. That end arrives as a ProgramEnded exception, so the test itself goes on
// running.
class RemoteServerInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    setup_.log.removal_program_path.clear();
    setup_.setup_info.setup_info_path = scratch_ / "SETUP.LST";
    testing_support::WriteFileBytes(setup_.setup_info.setup_info_path,
                                    "[Setup]\r\nTitle=Quillora Rirovoz\r\n"
                                    "[Full]\r\n"
                                    "File1=1,,TARN.VBR,TARN.VBR,$(AppPath),$(REMOTE),,1/1/97,10\r\n"
                                    "Remote1=,,2\r\n"
                                    "Remote2=\"tarn, ridge\" , ncacn_ip_tcp ,0   \r\n"
                                    "Remote3=\r\n"
                                    "Remote4=tarn,ncacn_np,7\r\n"
                                    "Remote5=tarn,ncacn_np,22\r\n"
                                    "Remote6=tarn,ncacn_np\r\n");
  }

  // Only the file and the kind are set, as they stand before the network details are read. The
  // tests can then tell that a read leaves these two alone.
  RegistrationEntry ListedEntry() const {
    RegistrationEntry entry;
    entry.file = "C:\\TARN\\TARN.VBR";
    entry.register_kind = kRemoteServer;
    return entry;
  }

  testing_support::ProgramEndCatcher end_;
  testing_support::TempDirectory scratch_;
  ::Setup setup_;
};

TEST_F(RemoteServerInfoTest, FillsTheEntryFromAWellFormedValue) {
  ScriptedMessageBoxes boxes;
  RegistrationEntry entry = ListedEntry();
  ASSERT_TRUE(ReadRemoteServerInfo(setup_.session, setup_.setup_info, "Full", 1, entry));
  EXPECT_EQ(entry.network_address, "");
  EXPECT_EQ(entry.network_protocol, "");
  EXPECT_EQ(entry.authentication_level, 2);

  // The same entry is read into again, so level 0 here has to replace the 2 left by the first
  // read. The section is asked for as "full" although the file spells it "Full", so its case must
  // not matter.
  ASSERT_TRUE(ReadRemoteServerInfo(setup_.session, setup_.setup_info, "full", 2, entry));
  EXPECT_EQ(entry.network_address, "tarn, ridge");
  EXPECT_EQ(entry.network_protocol, "ncacn_ip_tcp");
  EXPECT_EQ(entry.authentication_level, 0);
  EXPECT_EQ(entry.file, "C:\\TARN\\TARN.VBR");
  EXPECT_EQ(entry.register_kind, kRemoteServer);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RemoteServerInfoTest, AMissingOrEmptyKeyIsFalseWithoutAMessage) {
  ScriptedMessageBoxes boxes;
  RegistrationEntry entry = ListedEntry();
  EXPECT_FALSE(ReadRemoteServerInfo(setup_.session, setup_.setup_info, "Full", 3, entry));
  EXPECT_FALSE(ReadRemoteServerInfo(setup_.session, setup_.setup_info, "Full", 9, entry));
  // The three reads cover a key with nothing after the equals sign, a number without a key, and a
  // section the file does not have.
  EXPECT_FALSE(ReadRemoteServerInfo(setup_.session, setup_.setup_info, "Files", 1, entry));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RemoteServerInfoTest, AMalformedValueShowsTheInvalidLineAndEndsTheInstallation) {
  for (const auto& [number, value] : std::vector<std::pair<int, std::string>>{
           {4, "tarn,ncacn_np,7"}, {5, "tarn,ncacn_np,22"}, {6, "tarn,ncacn_np"}}) {
    SCOPED_TRACE(value);
    ScriptedMessageBoxes boxes;
    RegistrationEntry entry = ListedEntry();
    // Stays empty if the call returns normally, so the comparison below also fails when the
    // program was not ended.
    std::optional<UINT> exit_code;
    try {
      ReadRemoteServerInfo(setup_.session, setup_.setup_info, "Full", number, entry);
    } catch (const ProgramEnded& ended) {
      exit_code = ended.exit_code;
    }
    EXPECT_EQ(exit_code, std::optional<UINT>(session::kExitFailure));
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown()[0].text, setup_.setup_info.setup_info_path +
                                         "\n\nInvalid line in setup information file!\n\n"
                                         "Section:  Full\n" +
                                         value);
    EXPECT_EQ(boxes.shown()[0].title, "Quillora Rirovoz Setup");
    // The mask keeps the button, icon and default-button bits and drops the modality and other
    // higher flags.
    EXPECT_EQ(boxes.shown()[0].flags & 0xFFF, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    // A malformed value leaves the entry as it was: for "tarn,ncacn_np,7" the address stays empty
    // although "tarn" comes before the bad level.
    EXPECT_EQ(entry.network_address, "");
    EXPECT_EQ(entry.authentication_level, 0);
  }
}

}  // namespace
}  // namespace registration
