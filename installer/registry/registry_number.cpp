/*
 * Converts between a number and the data of a registry value, in both directions. Bytes are
 * shifted in and out one by one, so the result does not depend on the machine's byte order.
 */
#include "installer/registry/registry_number.h"

#include "installer/platform/setup_error.h"
#include "installer/text/number_text.h"

namespace registry {

std::optional<std::int32_t> RegistryNumberOf(std::uint32_t type, std::string_view data) {
  constexpr std::size_t kNumberSize = 4;
  if (data.size() > kNumberSize) return std::nullopt;
  switch (type) {
    case kBinaryValue:
      if (data.size() != kNumberSize) return std::nullopt;
      [[fallthrough]];
    case kDoubleWordValue: {
      std::uint32_t bits = 0;
      // The unsigned cast keeps a byte such as 0xFF from spreading its sign over the higher bits.
      // Data 2C 01 gives 0x2C + 0x100 = 300.
      for (std::size_t i = 0; i < data.size(); ++i)
        bits |= std::uint32_t{static_cast<unsigned char>(data[i])} << (8 * i);
      return static_cast<std::int32_t>(bits);
    }
    case kTextValue:
      try {
        return text::RoundToInt32(text::NumericValue(std::string(data.substr(0, data.find('\0')))));
      } catch (const platform::SetupError&) {
        return std::nullopt;
      }
    default: return std::nullopt;
  }
}

std::string RegistryNumberData(std::uint32_t type, std::uint32_t number) {
  // The NUL is part of the data, so 12 takes three bytes.
  if (type == kTextValue) return std::to_string(number) + '\0';
  std::string bytes(4, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return bytes;
}

}  // namespace registry
