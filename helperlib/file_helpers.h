#pragma once
// What the file helpers decide without asking Windows: how two product versions compare, where
// a path's directory and extension lie, and what a log keeps once the printer driver's entries
// are taken out of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace helperlib {

// Major, minor, build, revision: the product version of a file's fixed version information,
// product_ms holding major and minor in its high and low halves, product_ls build and revision.
using ProductVersion = std::array<std::uint16_t, 4>;
ProductVersion ProductVersionFromFields(std::uint32_t product_ms, std::uint32_t product_ls);

// Part by part from the major one; the first part that differs decides.
bool IsVersionLower(const ProductVersion& version, const ProductVersion& than);

// Whether a byte of the system code page starts a double-byte character.
using LeadBytePredicate = bool (*)(unsigned char byte);

// The longest extension, its dot included, that the helpers take.
inline constexpr std::size_t kPathComponentLimit = 255;

// The extension of the path's file name without its dot: what follows the last dot after the
// last "\" or "/" (and after a drive "X:"), cut to kPathComponentLimit characters with the dot,
// never inside a double-byte character. Empty when there is no dot or nothing after it. A
// double-byte character is stepped over whole, so its trail byte is never a dot or separator.
std::string_view FileExtension(std::string_view path, LeadBytePredicate is_lead_byte);

// The path of the file a rewritten log is written to before it takes the log's place: beside
// the log, in its directory, so that the last step is a rename within one volume.
std::string ReplacementLogPath(std::string_view log_path, LeadBytePredicate is_lead_byte);

// The printer driver's module name, which marks the first line of each of its log entries.
inline constexpr std::string_view kPrinterDriverModule = "trmaker";
// Lines in an entry: the marked line and the 11 after it.
inline constexpr int kLogEntryLines = 12;

// The log without the printer driver's entries. A line ends at a line feed, a carriage return
// just before it belonging to the break; kept lines are written with CR LF whatever their
// length, and a last line without a break is kept as it was.
std::string RemovePrinterDriverEntries(std::string_view log);

}  // namespace helperlib
