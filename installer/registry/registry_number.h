#pragma once
// Numbers kept in registry values, such as the shared-file counts under "SharedDLLs": which
// values the installer reads as a number, and how, with no Windows dependency. The installer
// (QueryRegistryNumber) and the removal program read counts with the same decision.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace registry {

// The registry types a number may be kept in (the values of REG_SZ, REG_BINARY, REG_DWORD).
inline constexpr std::uint32_t kTextValue = 1;
inline constexpr std::uint32_t kBinaryValue = 3;
inline constexpr std::uint32_t kDoubleWordValue = 4;

// The number a value of this type and data holds: a double word (of at most 4 bytes, the
// missing high bytes zero), binary data of exactly 4 bytes, or text (up to its first NUL) read
// as text::NumericValue reads it and rounded. A value of more than 4 bytes holds none (so no
// text of four characters and its NUL), nor one of another type, nor text whose number does
// not fit 32 bits. The 4 bytes are little-endian and signed: 0xFFFFFFFF is -1.
std::optional<std::int32_t> RegistryNumberOf(std::uint32_t type, std::string_view data);

// The data that keeps the number in a value of one of the three types, as a program that
// kept it so would write it: 4 little-endian bytes, or the decimal text and its NUL (which
// RegistryNumberOf reads back below 1000, as every number lowered from a text it read is).
std::string RegistryNumberData(std::uint32_t type, std::uint32_t number);

}  // namespace registry
