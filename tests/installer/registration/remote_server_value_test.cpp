// The value of a "Remote" key read into a registration entry.

#include "installer/registration/remote_server_value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace registration {
namespace {

// Checks the pure text rules behind remote registration, without files, dialogs or a running tool.
// Tables pair an input with its expected result: a "Remote" value with the details it yields, a
// text with whether it can serve as address or sequence, a "Protocol" value with its two parts.
// The rules build on one another, since the address and protocol a value yields end up as words of
// the tool's command line, whose exact text the last test fixes. In the tables, a missing optional
// stands for an input that must be refused.
struct ValueCase {
  std::string value;
  // Address, protocol and level of a well-formed value; nothing for a malformed one.
  std::optional<RegistrationEntry> details;
};

// Leaves the file and the kind of registration at their defaults, as the value of a "Remote" key
// carries neither.
RegistrationEntry Details(const std::string& address, const std::string& protocol,
                          std::int16_t level) {
  RegistrationEntry entry;
  entry.network_address = address;
  entry.network_protocol = protocol;
  entry.authentication_level = level;
  return entry;
}

TEST(ParseRemoteServerValueTest, ReadsAddressProtocolAndLevel) {
  for (const ValueCase& c : std::vector<ValueCase>{
           // Both missing: the user is asked for them later.
           {",,2", Details("", "", 2)},
           {"tarn.example,ncacn_ip_tcp,0", Details("tarn.example", "ncacn_ip_tcp", 0)},
           {",ncacn_np,6", Details("", "ncacn_np", 6)},
           {"\\\\TARN,,1", Details("\\\\TARN", "", 1)},
           // Fields as in file lines: plain or quoted; blanks around are dropped.
           {"\"tarn.example\",\"ncacn_ip_tcp\",3", Details("tarn.example", "ncacn_ip_tcp", 3)},
           {"  tarn  ,  ncalrpc ,4", Details("tarn", "ncalrpc", 4)},
           {" \"~0000000108002B30612C\" ,ncacn_spx,5",
            Details("~0000000108002B30612C", "ncacn_spx", 5)},
           // What the tool's command line cannot carry: a quote would end the address there.
           {"\"tarn, ridge\",ncacn_ip_tcp,3", std::nullopt},
           {"tarn\" /u x,ncacn_ip_tcp,3", std::nullopt},
           {"\\\\TARN\\,,1", std::nullopt},
           {"tarn,ncacn_ip_tcp /a 6,3", std::nullopt},
           {"tarn,\"ncacn np\",3", std::nullopt},
           // The level: exactly one digit below 7.
           {",,7", std::nullopt},
           {",,9", std::nullopt},
           {",,22", std::nullopt},
           {",,02", std::nullopt},
           {",, 2", std::nullopt},
           {",,x", std::nullopt},
           {",,", std::nullopt},
           {",,-1", std::nullopt},
           // Fields that are there must not be empty, and both commas must be there.
           {" ,,2", std::nullopt},
           {",  ,2", std::nullopt},
           {"tarn,2", std::nullopt},
           {"2", std::nullopt},
           {"tarn", std::nullopt},
           {"", std::nullopt},
           {"\"tarn,,2", std::nullopt},     // a quote never closed
           {"\"tarn\"x,,2", std::nullopt},  // text after the closing quote
       }) {
    // Starts from recognisable values, so a parser that stored the address before finding a bad
    // level would be caught: "tarn,2" has to leave "kept", "kept" and 1 behind.
    RegistrationEntry entry = Details("kept", "kept", 1);
    entry.file = "C:\\APP\\SERVER.VBR";
    bool parsed = ParseRemoteServerValue(c.value, entry);
    // An ASSERT, because the field checks below make no sense once the verdict itself is wrong; it
    // ends the test at that value.
    ASSERT_EQ(parsed, c.details.has_value()) << c.value;
    // One branch is a temporary, so the conditional gives a new object, and binding it to a const
    // reference keeps it alive to the end of the round.
    const RegistrationEntry& expected = c.details ? *c.details : Details("kept", "kept", 1);
    EXPECT_EQ(entry.network_address, expected.network_address) << c.value;
    EXPECT_EQ(entry.network_protocol, expected.network_protocol) << c.value;
    EXPECT_EQ(entry.authentication_level, expected.authentication_level) << c.value;
    // The file is not part of the value and must survive both a successful and a refused reading.
    EXPECT_EQ(entry.file, "C:\\APP\\SERVER.VBR") << c.value;
  }
}

TEST(RemoteServerTextTest, AddressesAndSequencesThatTheToolsCommandLineCanCarry) {
  struct TextCase {
    std::string text;
    bool address;   // a usable network address
    bool sequence;  // a usable protocol sequence
  };
  for (const TextCase& c : std::vector<TextCase>{
           {"pubserver.tarnridge.example", true, false},
           {"10.0.12.7", true, false},
           {"TARN-RIDGE", true, false},
           {"TARN_RIDGE_2", true, true},
           {"\\\\TARNSRV", true, false},
           {"~0000000108002B30612C", true, false},
           {"ncacn_ip_tcp", true, true},
           {"NCALRPC", true, true},
           {"", false, false},
           {"\\\\", false, false},
           {"~", false, false},
           {"\\TARN", false, false},      // one backslash names no server
           {"\\\\TARN\\", false, false},  // a backslash before the closing quote escapes it
           {"\\\\TARN\\PIPE", false, false},
           {"ta\"rn", false, false},
           {"tarn\"", false, false},
           {"tarn ridge", false, false},
           {"tarn,ridge", false, false},
           {"tarn\tridge", false, false},
           {"tarn/s", false, false},
           {"tarn:135", false, false},
           {"ncacn~np", false, false},
           {"t\xe4rn", false, false},
           {std::string("tarn\0x", 6), false, false},
       }) {
    EXPECT_EQ(IsUsableNetworkAddress(c.text), c.address) << c.text;
    EXPECT_EQ(IsUsableProtocolSequence(c.text), c.sequence) << c.text;
  }
}

TEST(RemoteServerTextTest, ProtocolKeysSplitAtTheirFirstComma) {
  // Later commas belong to the friendly name: "ncacn_np,Named Pipes, over NetBEUI" gives
  // "ncacn_np" and "Named Pipes, over NetBEUI". Neither part may be empty.
  for (const auto& [value, expected] :
       std::vector<std::pair<std::string, std::optional<std::pair<std::string, std::string>>>>{
           {"ncacn_ip_tcp,TCP/IP", std::pair{"ncacn_ip_tcp", "TCP/IP"}},
           {"ncacn_np,Named Pipes, over NetBEUI",
            std::pair{"ncacn_np", "Named Pipes, over NetBEUI"}},
           {"ncacn_np", std::nullopt},
           {",Named Pipes", std::nullopt},
           {"ncacn_np,", std::nullopt},
           {"", std::nullopt},
       }) {
    std::optional<ProtocolEntry> entry = ParseProtocolValue(value);
    ASSERT_EQ(entry.has_value(), expected.has_value()) << value;
    // A refused value has no parts to compare, and reading through the empty optional would be
    // undefined.
    if (!entry) continue;
    EXPECT_EQ(entry->sequence, expected->first) << value;
    EXPECT_EQ(entry->friendly_name, expected->second) << value;
  }
}

TEST(RemoteServerTextTest, TheToolsCommandLines) {
  // The last three characters are replaced when they are "VBR" in either case, with or without a
  // dot before them; otherwise "TLB" is appended, so "SERVER.RVB" gives "SERVER.RVBTLB". "VB" is
  // shorter than the ending and must not be cut.
  for (const auto& [file, library] : std::vector<std::pair<std::string, std::string>>{
           {"C:\\Tarn Ridge\\TRREMOTE.VBR", "C:\\Tarn Ridge\\TRREMOTE.TLB"},
           {"C:\\TARN\\server.vbr", "C:\\TARN\\server.TLB"},
           {"C:\\TARN\\SERVER.RVB", "C:\\TARN\\SERVER.RVBTLB"},
           {"C:\\TARN\\SERVERVBR", "C:\\TARN\\SERVERTLB"},
           {"VB", "VBTLB"},
       })
    EXPECT_EQ(TypeLibraryPathOf(file), library) << file;

  // The address and both paths are quoted, the protocol is not, which is why a blank in a sequence
  // has to be refused earlier.
  RegistrationEntry entry = Details("pubserver.tarnridge.example", "ncacn_ip_tcp", 2);
  EXPECT_EQ(RemoteRegistrationCommand("C:\\Tarn Ridge\\TRREMOTE.VBR", entry),
            "CLIREG32.EXE /s \"pubserver.tarnridge.example\" /p ncacn_ip_tcp /a 2  /nologo  "
            "/t \"C:\\Tarn Ridge\\TRREMOTE.TLB\" \"C:\\Tarn Ridge\\TRREMOTE.VBR\"");
  // Removal needs nothing but the server file: neither the address, the protocol nor the level has
  // to be known any more.
  EXPECT_EQ(RemoteUnregistrationCommand("C:\\Tarn Ridge\\TRREMOTE.VBR"),
            "CLIREG32.EXE /u \"C:\\Tarn Ridge\\TRREMOTE.VBR\"");
}

}  // namespace
}  // namespace registration
