// Remote servers: their network details read from a real setup information file, the protocol
// keys and the machine's answers about them, the remote server dialog as a person or a
// response file fills it, and the remote-registration tool's command line.

#include "installer/registration/remote_server.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/session/install_log.h"
#include "tests/installer/registry/registry_test_support.h"
#include "tests/support/test_support.h"

namespace registration {
namespace {

using testing_support::DialogActs;
using testing_support::ProgramEnded;
using testing_support::ScriptedMessageBoxes;

// Drives the reading of remote server details and the registration built on them, with the
// system's answers and the user's clicks scripted. A fixture writes a small SETUP.LST into a
// temporary directory; the reading tests query it directly, while the registering tests hand an
// entry to RegisterRemoteServer and watch the message boxes, the dialog and the tool's command
// line. The scripted helpers have to exist before the call under test, since they answer while it
// runs. An installation that ends itself arrives as a thrown ProgramEnded, which ExitCodeOf turns
// into an exit code, so the checks can go on afterwards.
constexpr UINT kBoxKind = 0xFFF;  // buttons, icon and default button of a box's flags
// What a test answers in place of the tool's run: kRan lets the registration finish, while
// kNotStarted makes the installer report that the program could not be run and end.
constexpr long kRan = -1;
constexpr long kNotStarted = 0;
// Win32 status codes the protocol check can give. Both make a protocol unavailable, but the first
// is logged as a note and the second as a warning.
constexpr long kNotSupported = 1703;
constexpr long kInvalid = 1704;
constexpr char kDialog[] = "frmRemoteServerDetails";
// The two blanks at the end belong to the expected text, because Tail() is appended to it
// directly. The level in "/a 2" is the one Entry() sets.
constexpr char kTcpLine[] =
    "CLIREG32.EXE /s \"pubserver.tarnridge.example\" /p ncacn_ip_tcp /a 2  /nologo  ";

class RemoteServerInfoTest : public ::testing::Test {
 protected:
  // The path has to be set before WriteSetupList, which writes to wherever setup_info_path points
  // at that moment.
  void SetUp() override {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    setup_.log.removal_program_path.clear();
    setup_.setup_info.setup_info_path = scratch_ / "SETUP.LST";
    WriteSetupList("Protocol1=ncacn_ip_tcp,TCP/IP\r\nProtocol2=ncacn_np,Named Pipes\r\n");
  }

  // Writes the complete list again, so a test can call it once more to change its protocols. The
  // protocol lines land in [Setup] because they come before the [Full] heading. Remote1 and
  // Remote2 are well formed, Remote3 is empty, and Remote4 to Remote8 are each malformed in a way
  // of their own; there is no Remote9.
  void WriteSetupList(const std::string& protocols) {
    testing_support::WriteFileBytes(
        setup_.setup_info.setup_info_path,
        "[Setup]\r\nTitle=Quillora Rirovoz\r\n" + protocols +
            "[Full]\r\n"
            "File1=1,,TARN.VBR,TARN.VBR,$(AppPath),$(REMOTE),,1/1/97,10\r\n"
            "Remote1=,,2\r\n"
            "Remote2=\"tarn.example\" , ncacn_ip_tcp ,0   \r\n"
            "Remote3=\r\n"
            "Remote4=tarn,ncacn_np,7\r\n"
            "Remote5=tarn,ncacn_np,22\r\n"
            "Remote6=tarn,ncacn_np\r\n"
            "Remote7=\"tarn\" /u x\",ncacn_np,2\r\n"
            "Remote8=tarn,ncacn_np /a 6,2\r\n");
  }

  // Sets no network details, so a test can tell a refused value by the address still being empty
  // and the level still being 0.
  RegistrationEntry ListedEntry() const {
    RegistrationEntry entry;
    entry.file = "C:\\TARN\\TARN.VBR";
    entry.register_kind = kRemoteServer;
    return entry;
  }

  // The exit code with which the call ended the installation; nothing when it did not.
  template <typename Call>
  std::optional<UINT> ExitCodeOf(Call&& call) {
    // Catches nothing but ProgramEnded; another exception passes through and fails the test
    // instead of being mistaken for an exit.
    try {
      call();
    } catch (const ProgramEnded& ended) {
      return ended.exit_code;
    }
    return std::nullopt;
  }

  // Members are destroyed in reverse order, so setup_ goes while the temporary directory it points
  // into still exists, and end_ goes last.
  testing_support::ProgramEndCatcher end_;
  testing_support::TempDirectory scratch_;
  ::Setup setup_;
};

TEST_F(RemoteServerInfoTest, FillsTheEntryFromAWellFormedValue) {
  ScriptedMessageBoxes boxes;
  RegistrationEntry entry = ListedEntry();
  // Remote1 is ",,2": an absent address and protocol are well formed and stay empty, to be asked
  // for later.
  ASSERT_TRUE(ReadRemoteServerInfo(setup_.session, setup_.setup_info, "Full", 1, entry));
  EXPECT_EQ(entry.network_address, "");
  EXPECT_EQ(entry.network_protocol, "");
  EXPECT_EQ(entry.authentication_level, 2);

  // The same entry is filled again, so the level has to change from 2 to 0, which proves that a
  // level of 0 is really stored. The lower-case "full" shows that the section name's case does not
  // matter, and the value loses its quotes and the blanks around its fields.
  ASSERT_TRUE(ReadRemoteServerInfo(setup_.session, setup_.setup_info, "full", 2, entry));
  EXPECT_EQ(entry.network_address, "tarn.example");
  EXPECT_EQ(entry.network_protocol, "ncacn_ip_tcp");
  EXPECT_EQ(entry.authentication_level, 0);
  EXPECT_EQ(entry.file, "C:\\TARN\\TARN.VBR");
  EXPECT_EQ(entry.register_kind, kRemoteServer);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RemoteServerInfoTest, AMissingOrEmptyKeyIsFalseWithoutAMessage) {
  ScriptedMessageBoxes boxes;
  RegistrationEntry entry = ListedEntry();
  // Three ways to have no value: Remote3 is there but empty, Remote9 does not exist, and there is
  // no section "Files". None of them counts as malformed.
  EXPECT_FALSE(ReadRemoteServerInfo(setup_.session, setup_.setup_info, "Full", 3, entry));
  EXPECT_FALSE(ReadRemoteServerInfo(setup_.session, setup_.setup_info, "Full", 9, entry));
  EXPECT_FALSE(ReadRemoteServerInfo(setup_.session, setup_.setup_info, "Files", 1, entry));
  EXPECT_TRUE(boxes.shown().empty());
}

// Malformed, or with an address or protocol that would break out of its place on the tool's
// command line.
TEST_F(RemoteServerInfoTest, AMalformedValueShowsTheInvalidLineAndEndsTheInstallation) {
  // The number selects the RemoteN key in [Full], and the text repeats its value, since the
  // message has to quote the line unchanged, quotes included. Level 7 is above the range, 22 has
  // two digits, and the third value lacks its second comma.
  for (const auto& [number, value] :
       std::vector<std::pair<int, std::string>>{{4, "tarn,ncacn_np,7"},
                                                {5, "tarn,ncacn_np,22"},
                                                {6, "tarn,ncacn_np"},
                                                {7, "\"tarn\" /u x\",ncacn_np,2"},
                                                {8, "tarn,ncacn_np /a 6,2"}}) {
    SCOPED_TRACE(value);
    // Built anew for each value, so shown()[0] is the box for this value and not one left from the
    // value before.
    ScriptedMessageBoxes boxes;
    RegistrationEntry entry = ListedEntry();
    EXPECT_EQ(ExitCodeOf([&] {
                ReadRemoteServerInfo(setup_.session, setup_.setup_info, "Full", number, entry);
              }),
              std::optional<UINT>(session::kExitFailure));
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown()[0].text, setup_.setup_info.setup_info_path +
                                         "\n\nInvalid line in setup information file!\n\n"
                                         "Section:  Full\n" +
                                         value);
    EXPECT_EQ(boxes.shown()[0].title, "Quillora Rirovoz Setup");
    // The mask drops the flags above the default button, such as the modality, which this check
    // leaves open.
    EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    // A refused value must not leave the entry half filled, even where its address alone would
    // have been usable, as in "tarn,ncacn_np,7".
    EXPECT_EQ(entry.network_address, "");
    EXPECT_EQ(entry.authentication_level, 0);
  }
}

TEST_F(RemoteServerInfoTest, ProtocolKeysAreReadToTheFirstEmptyOneAndRefusedWhenMalformed) {
  ScriptedMessageBoxes boxes;
  // Protocol3 is left out on purpose: reading stops at that gap, so Protocol4 is not found and the
  // list has two entries.
  WriteSetupList(
      "Protocol1=ncacn_ip_tcp,TCP/IP\r\nProtocol2=ncacn_np,Named Pipes\r\n"
      "Protocol4=ncalrpc,Local\r\n");
  std::optional<std::vector<ProtocolEntry>> protocols =
      ReadProtocolList(setup_.session, setup_.setup_info, "Setup");
  ASSERT_TRUE(protocols);
  ASSERT_EQ(protocols->size(), 2u);
  EXPECT_EQ((*protocols)[1].sequence, "ncacn_np");
  EXPECT_EQ((*protocols)[1].friendly_name, "Named Pipes");
  // A section without protocol keys gives an empty list, which differs from the missing result of
  // a malformed one. Callers have to tell the two apart or treat both as failure.
  EXPECT_EQ(ReadProtocolList(setup_.session, setup_.setup_info, "Full")->size(), 0u);
  // No comma, an empty sequence and an empty name. Protocol1 is well formed in each round, yet one
  // bad key refuses the complete list, and it does so without a message box.
  for (const char* malformed : {"ncacn_np", ",Named Pipes", "ncacn_np,"}) {
    WriteSetupList(std::string("Protocol1=ncacn_ip_tcp,TCP/IP\r\nProtocol2=") + malformed + "\r\n");
    EXPECT_FALSE(ReadProtocolList(setup_.session, setup_.setup_info, "Setup")) << malformed;
  }
  EXPECT_TRUE(boxes.shown().empty());

  // A sequence the tool's command line cannot carry could be chosen in the dialog.
  WriteSetupList("Protocol1=ncacn_ip_tcp /s x,TCP/IP\r\n");
  // This key splits properly at its comma, so it is not malformed like those above. Its sequence
  // holds a blank and an option, though, and that ends the installation with the invalid line
  // message instead of returning nothing.
  EXPECT_EQ(ExitCodeOf([&] { ReadProtocolList(setup_.session, setup_.setup_info, "Setup"); }),
            std::optional<UINT>(session::kExitFailure));
  ASSERT_FALSE(boxes.shown().empty());
  EXPECT_EQ(boxes.shown()[0].text, setup_.setup_info.setup_info_path +
                                       "\n\nInvalid line in setup information file!\n\n"
                                       "Section:  Setup\nncacn_ip_tcp /s x,TCP/IP");
}

TEST_F(RemoteServerInfoTest, TheServerNameIsTheFirstDescriptionLineOnly) {
  const std::string file = scratch_ / "TARN.VBR";
  // The key's case is ignored and its first line decides: an empty first description falls back to
  // the file name, even though a later line has text. A line that starts with a blank does not
  // count as a description.
  for (const auto& [contents, name] : std::vector<std::pair<std::string, std::string>>{
           {"QUILLORA REMOTE SERVER FILE 1\r\nappdescription=Tarn Publisher\r\n"
            "AppDescription=Later\r\n",
            "Tarn Publisher"},
           {"AppDescription=\r\nAppDescription=Later\r\n", "TARN.VBR"},
           {" AppDescription=Indented\r\n", "TARN.VBR"},
           {"Version=1.0.0\r\n", "TARN.VBR"},
       }) {
    testing_support::WriteFileBytes(file, contents);
    EXPECT_EQ(ReadServerName(file), name) << contents;
  }
  // A file that cannot be read gives an empty name, not its file name, so the two cases stay
  // distinguishable.
  EXPECT_EQ(ReadServerName(scratch_ / "MISSING.VBR"), "");
}

// The protocol check's answers: a protocol the machine lacks is a note, an invalid one a
// warning, and any other answer is told the user once in the run.
TEST_F(RemoteServerInfoTest, EachAnswerOfTheProtocolCheck) {
  registry_testing::TestInstallLog log(setup_, scratch_ / "install.log");
  // Taken from the front, one for each check, so the queue must hold at least as many answers as
  // there are checks; front() on an empty deque is undefined.
  std::deque<long> answers{0, kNotSupported, kInvalid, 87, 1, 0};
  std::vector<std::string> asked;
  platform::Replaced<&platform::WindowsServices::RpcNetworkIsProtseqValidA> check(
      [&](const std::string& sequence) {
        asked.push_back(sequence);
        long answer = answers.front();
        answers.pop_front();
        return answer;
      });
  ScriptedMessageBoxes boxes;
  // The same state goes into each check, so that a message shown for one of them can be held back
  // for the next.
  RegistrationState& state = setup_.registration;
  EXPECT_TRUE(IsProtocolAvailable(setup_.session, state, "ncacn_ip_tcp", "TCP/IP"));
  EXPECT_FALSE(IsProtocolAvailable(setup_.session, state, "ncacn_spx", "IPX/SPX"));
  EXPECT_FALSE(IsProtocolAvailable(setup_.session, state, "ncacn_xx", "Other"));
  // Answer 87 is neither success nor one of the two known codes, so it brings up the box. The next
  // check gets 1, equally unexpected, and is refused without a second box.
  EXPECT_FALSE(IsProtocolAvailable(setup_.session, state, "ncacn_np", "Named Pipes"));
  EXPECT_FALSE(IsProtocolAvailable(setup_.session, state, "ncacn_np", "Named Pipes"));
  // The repeated "ncacn_np" shows that an earlier refusal is not remembered: the machine is asked
  // again.
  EXPECT_EQ(asked, (std::vector<std::string>{"ncacn_ip_tcp", "ncacn_spx", "ncacn_xx", "ncacn_np",
                                             "ncacn_np"}));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "An unexpected error occurred while determining the protocol sequences available on "
            "this machine");
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));

  std::vector<std::string> notes, warnings;
  for (const platform::LogRecord& record : log.Contents().records) {
    if (record.kind == platform::LogRecordKind::kNote) notes.push_back(record.fields.back());
    if (record.kind == platform::LogRecordKind::kWarning) warnings.push_back(record.fields.back());
  }
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "The protocol sequence ncacn_spx (IPX/SPX) is not supported or available "
                       "on this machine"}));
  // Further warnings are allowed; the invalid protocol's comes first because it was checked before
  // the unexpected answers.
  ASSERT_GE(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "The protocol sequence 'ncacn_xx' ('Other') is invalid");

  // A check that cannot be made at all refuses nothing.
  platform::Replaced<&platform::WindowsServices::RpcNetworkIsProtseqValidA> broken(
      [](const std::string&) -> long {
        throw platform::SetupError(platform::kErrorInternal, "no RPC");
      });
  EXPECT_TRUE(IsProtocolAvailable(setup_.session, state, "ncacn_np", "Named Pipes"));
}

// ---- Registering: the dialog and the tool's command line ----

// The tool's runs, answered as the test says.
class RecordedTool {
 public:
  // The handler keeps a pointer to this object, so the object must stay where it was built. It
  // reads result when the tool is run, which lets a test change the answer after construction.
  RecordedTool()
      : shell_([this](const std::string& command_line, int window_style) {
          command_lines.push_back(command_line);
          styles.push_back(window_style);
          return result;
        }) {}
  long result = kRan;
  std::vector<std::string> command_lines;
  std::vector<int> styles;

 private:
  // Declared last, so it is built after the fields its handler uses and is gone before they are.
  platform::Replaced<&platform::SetupToolkit::SyncShell> shell_;
};

// This machine's protocols: those named here are not supported.
class MachineProtocols {
 public:
  // missing_ is declared before check_, so the names are in place before the first check can come.
  // They are compared exactly, so a sequence has to arrive in the letter case in which the entry
  // gave it.
  explicit MachineProtocols(std::vector<std::string> missing)
      : missing_(std::move(missing)), check_([this](const std::string& sequence) {
          for (const std::string& lacking : missing_)
            if (lacking == sequence) return kNotSupported;
          // Must be a long like kNotSupported, because the lambda's return type is deduced and
          // both returns have to agree.
          return 0L;
        }) {}

 private:
  std::vector<std::string> missing_;
  platform::Replaced<&platform::WindowsServices::RpcNetworkIsProtseqValidA> check_;
};

// Adds a server file with a description to the base fixture, which has to be set up first. The
// description is the name the dialog and the messages show for the server.
class RemoteRegistrationTest : public RemoteServerInfoTest {
 protected:
  void SetUp() override {
    RemoteServerInfoTest::SetUp();
    file_ = scratch_ / "TRREMOTE.VBR";
    testing_support::WriteFileBytes(file_,
                                    "QUILLORA REMOTE SERVER FILE 1\r\n"
                                    "AppDescription=Quillora Remote Publisher\r\n");
  }
  // The level is fixed at 2, which is why the expected command lines carry "/a 2". An empty
  // address or protocol is what brings up the dialog.
  RegistrationEntry Entry(const std::string& address, const std::string& protocol) const {
    RegistrationEntry entry;
    entry.file = file_;
    entry.register_kind = kRemoteServer;
    entry.network_address = address;
    entry.network_protocol = protocol;
    entry.authentication_level = 2;
    return entry;
  }
  // Gives nothing when registration returned normally, and otherwise the code the installation
  // ended with, such as kExitUserQuit or kExitFailure.
  std::optional<UINT> Register(const RegistrationEntry& entry) {
    return ExitCodeOf([&] {
      RegisterRemoteServer(setup_.session, setup_.registration, setup_.setup_info, file_, entry);
    });
  }
  // Swaps the last three characters for the type library's extension, so file_ must end in a
  // three-letter one: "TRREMOTE.VBR" becomes "TRREMOTE.TLB". Both paths are quoted because the
  // temporary directory may contain blanks.
  std::string Tail() const {
    std::string library = file_.substr(0, file_.size() - 3) + "TLB";
    return "/t \"" + library + "\" \"" + file_ + "\"";
  }

  std::string file_;
};

TEST_F(RemoteRegistrationTest, BothGivenRunsTheToolHiddenWithoutTheDialog) {
  RecordedTool tool;
  MachineProtocols protocols({});
  ScriptedMessageBoxes boxes;
  // Any dialog would fail the test: no act is given for it.
  DialogActs nobody(kDialog, {});
  EXPECT_EQ(Register(Entry("pubserver.tarnridge.example", "ncacn_ip_tcp")), std::nullopt);
  EXPECT_EQ(tool.command_lines, std::vector<std::string>{kTcpLine + Tail()});
  EXPECT_EQ(tool.styles, std::vector<int>{SW_HIDE});
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(nobody.shown(), 0u);
}

TEST_F(RemoteRegistrationTest, AGivenProtocolTheMachineLacksIsAskedAbout) {
  // The friendly name "Named Pipes" comes from the Protocol2 key in [Setup]; the entry itself
  // gives no more than "ncacn_np".
  const std::string missing =
      "This application will not be able to access the remote component 'Quillora Remote "
      "Publisher' until the protocol 'Named Pipes' is installed.";
  {
    SCOPED_TRACE("OK registers it all the same");
    RecordedTool tool;
    MachineProtocols protocols({"ncacn_np"});
    // The scripted answers are used in the order the boxes appear. OK accepts that the protocol is
    // still to be installed, so the tool runs with the entry's values.
    ScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(Register(Entry("TARNSRV", "ncacn_np")), std::nullopt);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, missing);
    EXPECT_EQ(boxes.shown()[0].flags & kBoxKind,
              static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
    ASSERT_EQ(tool.command_lines.size(), 1u);
    EXPECT_NE(tool.command_lines[0].find("/s \"TARNSRV\" /p ncacn_np /a 2"), std::string::npos);
  }
  {
    SCOPED_TRACE("Cancel, then No to leaving, asks again; Cancel and Yes leave");
    RecordedTool tool;
    MachineProtocols protocols({"ncacn_np"});
    // Cancel leads to the exit question, No returns to the protocol question, and a second Cancel
    // with Yes leaves. The exit code is the user's own and not the failure code, and the tool has
    // not run.
    ScriptedMessageBoxes boxes({IDCANCEL, IDNO, IDCANCEL, IDYES});
    EXPECT_EQ(Register(Entry("TARNSRV", "ncacn_np")), std::optional<UINT>(session::kExitUserQuit));
    ASSERT_GE(boxes.shown().size(), 4u);
    EXPECT_EQ(boxes.shown()[0].text, missing);
    EXPECT_EQ(boxes.shown()[1].text, "Are you sure you want to Exit?");
    EXPECT_EQ(boxes.shown()[2].text, missing);
    EXPECT_TRUE(tool.command_lines.empty());
  }
  {
    SCOPED_TRACE("a protocol no key names is named by its sequence");
    RecordedTool tool;
    MachineProtocols protocols({"NCACN_vns_spp"});
    ScriptedMessageBoxes boxes({IDOK});
    EXPECT_EQ(Register(Entry("TARNSRV", "NCACN_vns_spp")), std::nullopt);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("the protocol 'NCACN_vns_spp' is installed"),
              std::string::npos);
  }
}

// How the rows of the dialog lie: each control's top, the form's height.
struct Layout {
  double address_top, protocol_top, buttons_top, form_height;
  bool address_shown, protocol_shown;
};
// The initializers follow the order of Layout's fields. It has to be called from inside a dialog
// act, while the form is still on the screen.
Layout LayoutOf(forms::Form& form) {
  return {form.control("txtNetworkAddress").top(),
          form.control("cboNetworkProtocol").top(),
          form.control("cmdOK").top(),
          form.height(),
          form.control("txtNetworkAddress").visible(),
          form.control("cboNetworkProtocol").visible()};
}

TEST_F(RemoteRegistrationTest, TheDialogAsksForWhatIsMissingAndMovesTheRestUp) {
  MachineProtocols protocols({});
  struct RowCase {
    std::string address, protocol;
    bool address_shown, protocol_shown;
    std::vector<std::pair<std::string, std::string>> typed;
    std::string expected;  // the start of the command line
  };
  // Filled by the first case, which shows both rows, and then used as the measure for the others;
  // that case therefore has to stay first in the list.
  std::optional<Layout> both;
  for (const RowCase& c : std::vector<RowCase>{
           {"",
            "",
            true,
            true,
            {{"txtNetworkAddress", "\\\\TARNSRV"}, {"cboNetworkProtocol", "Named Pipes"}},
            "CLIREG32.EXE /s \"\\\\TARNSRV\" /p ncacn_np /a 2  /nologo  "},
           {"pubserver.tarnridge.example",
            "",
            false,
            true,
            {{"cboNetworkProtocol", "TCP/IP"}},
            kTcpLine},
           {"",
            "ncacn_ip_tcp",
            true,
            false,
            {{"txtNetworkAddress", "pubserver.tarnridge.example"}},
            kTcpLine},
       }) {
    SCOPED_TRACE(c.address + "," + c.protocol);
    RecordedTool tool;
    ScriptedMessageBoxes boxes;
    Layout seen{};
    DialogActs user(kDialog, {[&](forms::Form& form) {
                      seen = LayoutOf(form);
                      EXPECT_EQ(form.caption(), "Remote OLE Server Configuration");
                      EXPECT_EQ(form.ControlValue("lblServerName"), "Quillora Remote Publisher");
                      // The protocol list is filled even when its row is hidden, and OK starts
                      // disabled because at least one value is still missing.
                      EXPECT_EQ(form.control("cboNetworkProtocol").ItemCount(), 2);
                      EXPECT_FALSE(form.control("cmdOK").enabled());
                      for (const auto& [name, value] : c.typed) form.SetControlValue(name, value);
                      form.Press("cmdOK");
                    }});
    EXPECT_EQ(Register(Entry(c.address, c.protocol)), std::nullopt);
    EXPECT_EQ(user.shown(), 1u);
    ASSERT_EQ(tool.command_lines.size(), 1u);
    // The dialog's choice reaches the tool as a sequence, not as the name shown: "Named Pipes"
    // becomes ncacn_np. The address keeps its two leading backslashes.
    EXPECT_EQ(tool.command_lines[0], c.expected + Tail());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(seen.address_shown, c.address_shown);
    EXPECT_EQ(seen.protocol_shown, c.protocol_shown);
    if (!both) {
      both = seen;
      EXPECT_NEAR(both->address_top, 2535, 15);
      EXPECT_NEAR(both->protocol_top, 3165, 15);
      EXPECT_NEAR(both->buttons_top, 3930, 15);
      continue;
    }
    // The row below a hidden one takes its place, the buttons follow, the form is lower.
    const double row_distance = both->protocol_top - both->address_top;
    if (!c.address_shown) {
      EXPECT_NEAR(seen.protocol_top, both->address_top, 15);
    } else {
      EXPECT_NEAR(seen.address_top, both->address_top, 15);
    }
    EXPECT_NEAR(seen.buttons_top, both->buttons_top - row_distance, 15);
    EXPECT_NEAR(seen.form_height, both->form_height - row_distance, 15);
  }
}

TEST_F(RemoteRegistrationTest, ContinueWaitsForBothValues) {
  MachineProtocols protocols({});
  RecordedTool tool;
  DialogActs user(kDialog, {[&](forms::Form& form) {
                    // OK is enabled again by each change, not once and for all: emptying the
                    // address disables it although a protocol is still chosen.
                    forms::Control& ok = form.control("cmdOK");
                    form.SetControlValue("txtNetworkAddress", "tarn");
                    EXPECT_FALSE(ok.enabled()) << "no protocol chosen yet";
                    form.SetControlValue("cboNetworkProtocol", "TCP/IP");
                    EXPECT_TRUE(ok.enabled());
                    form.SetControlValue("txtNetworkAddress", "");
                    EXPECT_FALSE(ok.enabled()) << "the address was emptied";
                    // Press refuses a disabled button by throwing, so a test cannot click past a
                    // state in which the user could not.
                    EXPECT_THROW(form.Press("cmdOK"), platform::SetupError);
                    form.SetControlValue("txtNetworkAddress", "tarn");
                    form.Press("cmdOK");
                  }});
  EXPECT_EQ(Register(Entry("", "")), std::nullopt);
  ASSERT_EQ(tool.command_lines.size(), 1u);
  // A search from the end limited to position 0 can match nowhere but at the start, so this checks
  // the beginning of the line without repeating the file paths.
  EXPECT_EQ(tool.command_lines[0].rfind("CLIREG32.EXE /s \"tarn\" /p ncacn_ip_tcp /a 2", 0), 0u);
}

// A quote would end the address on the tool's command line and make the rest its options.
TEST_F(RemoteRegistrationTest, AnAddressTheToolCannotTakeIsRefusedAndTheDialogStays) {
  MachineProtocols protocols({});
  RecordedTool tool;
  ScriptedMessageBoxes boxes;
  // On the command line this would close the quoted address after "tarn" and add a /u option with
  // another file.
  const std::string typed = "tarn\" /u \"C:\\OTHER.VBR";
  DialogActs user(kDialog, {[&](forms::Form& form) {
                    form.SetControlValue("txtNetworkAddress", typed);
                    form.Press("cmdOK");
                    // An ASSERT here leaves the act and not the test, so the number of boxes is
                    // checked again after Register.
                    ASSERT_EQ(boxes.shown().size(), 1u);
                    EXPECT_TRUE(form.visible()) << "the dialog stays to be corrected";
                    // A closing backslash is refused too, since it would escape the quote that
                    // ends the address. Without it the same name is accepted.
                    form.SetControlValue("txtNetworkAddress", "\\\\TARNSRV\\");
                    form.Press("cmdOK");
                    ASSERT_EQ(boxes.shown().size(), 2u);
                    form.SetControlValue("txtNetworkAddress", "\\\\TARNSRV");
                    form.Press("cmdOK");
                  }});
  EXPECT_EQ(Register(Entry("", "ncacn_np")), std::nullopt);
  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[0].text,
            "The network address '" + typed +
                "' cannot be used. Type the server's host name or dotted address (letters, "
                "digits, hyphens, dots and underscores), or its server name, which may begin "
                "with two backslashes.");
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_NE(boxes.shown()[1].text.find("'\\\\TARNSRV\\'"), std::string::npos);
  ASSERT_EQ(tool.command_lines.size(), 1u);
  EXPECT_EQ(tool.command_lines[0].rfind("CLIREG32.EXE /s \"\\\\TARNSRV\" /p ncacn_np /a 2", 0), 0u);
}

TEST_F(RemoteRegistrationTest, OnlyTheProtocolsTheMachineHasAreOffered) {
  // One of the two listed protocols is missing. It is left out of the list without a message, as
  // another one remains to choose from.
  MachineProtocols protocols({"ncacn_ip_tcp"});
  RecordedTool tool;
  ScriptedMessageBoxes boxes;
  DialogActs user(kDialog, {[&](forms::Form& form) {
                    forms::Control& list = form.control("cboNetworkProtocol");
                    ASSERT_EQ(list.ItemCount(), 1);
                    EXPECT_EQ(list.Item(0), "Named Pipes");
                    // The list takes nothing but its own items, so a protocol the machine lacks
                    // cannot be typed in either.
                    EXPECT_THROW(form.SetControlValue("cboNetworkProtocol", "TCP/IP"),
                                 platform::SetupError);
                    form.SetControlValue("txtNetworkAddress", "TARNSRV");
                    form.SetControlValue("cboNetworkProtocol", "Named Pipes");
                    form.Press("cmdOK");
                  }});
  EXPECT_EQ(Register(Entry("", "")), std::nullopt);
  ASSERT_EQ(tool.command_lines.size(), 1u);
  EXPECT_EQ(tool.command_lines[0].rfind("CLIREG32.EXE /s \"TARNSRV\" /p ncacn_np /a 2", 0), 0u);
  EXPECT_TRUE(boxes.shown().empty());
}

// The protocol keys are read even when the protocol row is hidden.
TEST_F(RemoteRegistrationTest, NoProtocolAvailableOrNoneReadableEndsTheInstallation) {
  {
    SCOPED_TRACE("none available");
    MachineProtocols protocols({"ncacn_ip_tcp", "ncacn_np"});
    RecordedTool tool;
    ScriptedMessageBoxes boxes;
    DialogActs nobody(kDialog, {});
    // The entry names a protocol the machine lacks, but its address is missing, so the dialog's
    // preparation comes first and fails before the question about that protocol is asked.
    EXPECT_EQ(Register(Entry("", "ncacn_np")), std::optional<UINT>(session::kExitFailure));
    ASSERT_GE(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text,
              "None of the protocols needed by this application appear to be available or "
              "installed on this machine.");
    // The names follow the order of the protocol keys.
    EXPECT_EQ(boxes.shown()[1].text,
              "In order to run Setup successfully, you will need to first install one of the "
              "following network protocol sequences: \n\n\tTCP/IP\n\tNamed Pipes");
    EXPECT_EQ(boxes.shown()[1].flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_TRUE(tool.command_lines.empty());
  }
  // No keys at all, and a key without a comma. Reading gives an empty list for the first and
  // nothing for the second, and both end with the same message.
  for (const char* protocols_keys : {"", "Protocol1=ncacn_ip_tcp\r\n"}) {
    SCOPED_TRACE(protocols_keys);
    WriteSetupList(protocols_keys);
    MachineProtocols protocols({});
    RecordedTool tool;
    ScriptedMessageBoxes boxes;
    DialogActs nobody(kDialog, {});
    EXPECT_EQ(Register(Entry("tarn", "")), std::optional<UINT>(session::kExitFailure));
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown()[0].text,
              "Setup error:  An error occurred trying to read protocols from the SETUP.LST file.");
    EXPECT_TRUE(tool.command_lines.empty());
  }
}

// Exit Setup, and closing the window with Alt+F4, are the user's own exit.
TEST_F(RemoteRegistrationTest, ExitSetupAsksToLeave) {
  MachineProtocols protocols({});
  RecordedTool tool;
  // One answer for each attempt to leave: closing the window, the first Exit Setup and the second.
  // The first two are declined, so the form must still be there.
  ScriptedMessageBoxes boxes({IDNO, IDNO, IDYES});
  DialogActs user(kDialog, {[&](forms::Form& form) {
                    // SendMessage returns after the window has handled the command, so the exit
                    // question is already answered when the next check runs.
                    SendMessageA(form.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
                    EXPECT_TRUE(form.visible()) << "the user stayed";
                    form.Press("cmdCancel");
                    EXPECT_TRUE(form.visible()) << "the user stayed";
                    form.Press("cmdCancel");
                  }});
  EXPECT_EQ(Register(Entry("", "")), std::optional<UINT>(session::kExitUserQuit));
  ASSERT_GE(boxes.shown().size(), 3u);
  EXPECT_EQ(boxes.shown()[0].text, "Are you sure you want to Exit?");
  EXPECT_EQ(boxes.shown()[1].text, "Are you sure you want to Exit?");
  EXPECT_TRUE(tool.command_lines.empty());
}

TEST_F(RemoteRegistrationTest, AToolThatCannotRunEndsTheInstallation) {
  MachineProtocols protocols({});
  RecordedTool tool;
  // Works after construction because the handler reads the result when the tool is run.
  tool.result = kNotStarted;
  ScriptedMessageBoxes boxes;
  EXPECT_EQ(Register(Entry("tarn", "ncacn_ip_tcp")), std::optional<UINT>(session::kExitFailure));
  ASSERT_FALSE(boxes.shown().empty());
  EXPECT_EQ(boxes.shown()[0].text,
            "Windows was unable to run the program 'CLIREG32.EXE'.  Your system may be low on "
            "memory, or the program may not have been found.");
  EXPECT_EQ(boxes.shown()[0].title, "Quillora Rirovoz Setup");
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

// The demo's stand-in for the tool, found by name as the installer runs it (here from the
// current directory), writes down the command line it was given.
TEST_F(RemoteRegistrationTest, TheToolReceivesExactlyTheCommandLine) {
  testing_support::TempDirectory tool_directory;
  ASSERT_TRUE(CopyFileA(testing_support::BuildOutputPath("demo/binaries/CLIREG32.EXE").c_str(),
                        (tool_directory / "CLIREG32.EXE").c_str(), FALSE));
  // Saved so that the tests that follow do not run from a temporary directory that is about to be
  // removed.
  char previous[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof previous, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(tool_directory.path().c_str()));
  // The tool registers the class named in the server file, so this key is guarded for the length
  // of the test.
  registry_testing::KeyRestorer server_key(HKEY_CLASSES_ROOT,
                                           "CLSID\\{6A0C2E44-9B1D-4C3F-8E57-1D2F3A4B5C10}");
  testing_support::WriteFileBytes(file_,
                                  "QUILLORA REMOTE SERVER FILE 1\r\n"
                                  "AppDescription=Quillora Remote Publisher\r\n"
                                  "CLSID={6A0C2E44-9B1D-4C3F-8E57-1D2F3A4B5C10}\r\n");
  MachineProtocols protocols({});
  ScriptedMessageBoxes boxes;
  // No RecordedTool here: the program is really started, which covers the step the other tests
  // replace.
  std::optional<UINT> ended = Register(Entry("pubserver.tarnridge.example", "ncacn_ip_tcp"));
  // Restored before the checks and before tool_directory is destroyed, because Windows does not
  // remove a directory that is a process's current one.
  SetCurrentDirectoryA(previous);
  EXPECT_EQ(ended, std::nullopt);
  std::string recorded = testing_support::ReadFileBytes(tool_directory / "CLIREG32.TXT");
  // The first line of the tool's record is the command line it received; what follows tells what
  // it did.
  EXPECT_EQ(recorded.substr(0, recorded.find("\r\n")), kTcpLine + Tail());
  EXPECT_NE(recorded.find("registered {6A0C2E44-9B1D-4C3F-8E57-1D2F3A4B5C10}"), std::string::npos)
      << recorded;
}

}  // namespace
}  // namespace registration
