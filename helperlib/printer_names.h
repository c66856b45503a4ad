#pragma once
// The printer-driver queries' decisions: which installed driver a driver file belongs to, which
// local printer uses a driver, and how a name the system gives reaches the caller's buffer.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace helperlib {

// The size of the buffer every caller of the printer queries provides, terminating zero
// included: a longer name is not copied at all, so no caller's memory past it is written.
inline constexpr std::size_t kPrinterNameBuffer = 256;

// The base name of a driver file path: without its directory and without its extension
// ("C:\DRIVERS\TRMAKER.DRV" -> "TRMAKER").
std::string_view DriverModuleOf(std::string_view driver_path);

struct InstalledDriver {
  std::string_view name;
  std::string_view driver_path;
};

struct LocalPrinter {
  std::string_view name;
  std::string_view driver_name;
};

// The first driver, in the system's order, whose driver file has the module name, compared
// without regard to letter case.
std::optional<std::string_view> DriverNameForModule(std::span<const InstalledDriver> drivers,
                                                    std::string_view module);

// The first printer, in the system's order, on the driver named, compared without regard to
// letter case.
std::optional<std::string_view> PrinterNameOnDriver(std::span<const LocalPrinter> printers,
                                                    std::string_view driver_name);

// Copies name and its terminating zero into buffer (kPrinterNameBuffer bytes) and answers
// true; a name that does not fit leaves the buffer untouched and answers false.
bool CopyIntoNameBuffer(std::string_view name, char* buffer);

}  // namespace helperlib
