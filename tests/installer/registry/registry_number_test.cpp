// Numbers in registry values: what the installer and the removal program read as a number
// (shared-file counts in any of their three forms), and the data that keeps one in each form.

#include "installer/registry/registry_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace registry {
namespace {

// Checks the two directions of one conversion: RegistryNumberOf turns a value's type and raw bytes
// into a number or nothing, and RegistryNumberData makes the bytes that keep a number in a given
// type. The first test goes through the types and lengths that are read or refused, and the second
// feeds the output of one function into the other.
TEST(RegistryNumberTest, ReadsDoubleWordsFourBytesAndTextsThatFitFourBytes) {
  struct Case {
    const char* what;
    std::uint32_t type;
    std::string data;
    std::optional<std::int32_t> number;
  };
  // Bytes are in little-endian order, so 05 01 reads as 0x105. Literals with NULs inside need
  // their length given, or the string would end at the first one.
  const std::vector<Case> cases = {
      {"double word", kDoubleWordValue, std::string("\x07\0\0\0", 4), 7},
      {"double word of all ones", kDoubleWordValue, "\xFF\xFF\xFF\xFF", -1},
      {"short double word", kDoubleWordValue, "\x05\x01", 0x105},
      {"empty double word", kDoubleWordValue, "", 0},
      {"four binary bytes", kBinaryValue, std::string("\x05\x01\0\0", 4), 0x105},
      {"three binary bytes", kBinaryValue, std::string("\x05\x01\0", 3), std::nullopt},
      {"five binary bytes", kBinaryValue, std::string("\x05\x01\0\0\0", 5), std::nullopt},
      {"text", kTextValue, std::string("12\0", 3), 12},
      {"text without its NUL", kTextValue, "1234", 1234},
      {"text rounded", kTextValue, std::string("5.5\0", 4), 6},
      {"text that is no number", kTextValue, std::string("abc\0", 4), 0},
      {"negative text", kTextValue, std::string("-3\0", 3), -3},
      {"text of four characters and its NUL", kTextValue, std::string("1234\0", 5), std::nullopt},
      {"expandable text", 2, std::string("12\0", 3), std::nullopt},
      {"several texts", 7, std::string("1\0\0", 3), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(RegistryNumberOf(c.type, c.data), c.number) << c.what;
}

TEST(RegistryNumberTest, KeepsANumberInTheFormItIsReadFrom) {
  EXPECT_EQ(RegistryNumberData(kDoubleWordValue, 0x0102), std::string("\x02\x01\0\0", 4));
  EXPECT_EQ(RegistryNumberData(kBinaryValue, 3), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(RegistryNumberData(kTextValue, 42), std::string("42\0", 3));
  for (std::uint32_t type : {kDoubleWordValue, kBinaryValue, kTextValue}) {
    // 999 is the largest number whose text still reads back: three digits and a NUL fill four
    // bytes, while 1000 would take five and be refused.
    for (std::uint32_t number : {1u, 2u, 999u}) {
      EXPECT_EQ(RegistryNumberOf(type, RegistryNumberData(type, number)),
                static_cast<std::int32_t>(number))
          << type << " " << number;
    }
  }
}

}  // namespace
}  // namespace registry
