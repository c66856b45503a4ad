// The value of a "Remote" key read into a registration entry.

#include "installer/registration/remote_server_value.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace registration {
namespace {

struct ValueCase {
  std::string value;
  // Address, protocol and level of a well-formed value; nothing for a malformed one.
  std::optional<RegistrationEntry> details;
};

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
           // Fields as in file lines: quoted ones may hold commas; blanks around are dropped.
           {"\"tarn, ridge\",\"ncacn_ip_tcp\",3", Details("tarn, ridge", "ncacn_ip_tcp", 3)},
           {"  tarn  ,  ncalrpc ,4", Details("tarn", "ncalrpc", 4)},
           {" \"a b\" ,ncalrpc,5", Details("a b", "ncalrpc", 5)},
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
           {"\"tarn,,2", std::nullopt},  // a quote never closed
           {"\"tarn\"x,,2", std::nullopt},  // text after the closing quote
       }) {
    RegistrationEntry entry = Details("kept", "kept", 1);
    entry.file = "C:\\APP\\SERVER.VBR";
    bool parsed = ParseRemoteServerValue(c.value, entry);
    ASSERT_EQ(parsed, c.details.has_value()) << c.value;
    const RegistrationEntry& expected = c.details ? *c.details : Details("kept", "kept", 1);
    EXPECT_EQ(entry.network_address, expected.network_address) << c.value;
    EXPECT_EQ(entry.network_protocol, expected.network_protocol) << c.value;
    EXPECT_EQ(entry.authentication_level, expected.authentication_level) << c.value;
    EXPECT_EQ(entry.file, "C:\\APP\\SERVER.VBR") << c.value;
  }
}

}  // namespace
}  // namespace registration
