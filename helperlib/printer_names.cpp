#include "helperlib/printer_names.h"

#include <algorithm>
#include <cstring>

namespace helperlib {
namespace {

// The system's names are compared as the spooler compares them: letter case ignored, which
// for these ANSI names is the ASCII letters' case.
bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string_view DriverModuleOf(std::string_view driver_path) {
  const std::size_t separator = driver_path.find_last_of("\\/:");
  std::string_view file =
      separator == std::string_view::npos ? driver_path : driver_path.substr(separator + 1);
  return file.substr(0, file.rfind('.'));
}

std::optional<std::string_view> DriverNameForModule(std::span<const InstalledDriver> drivers,
                                                    std::string_view module) {
  for (const InstalledDriver& driver : drivers) {
    if (SameName(DriverModuleOf(driver.driver_path), module)) return driver.name;
  }
  return std::nullopt;
}

std::optional<std::string_view> PrinterNameOnDriver(std::span<const LocalPrinter> printers,
                                                    std::string_view driver_name) {
  for (const LocalPrinter& printer : printers) {
    if (SameName(printer.driver_name, driver_name)) return printer.name;
  }
  return std::nullopt;
}

bool CopyIntoNameBuffer(std::string_view name, char* buffer) {
  if (name.size() >= kPrinterNameBuffer) return false;
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  return true;
}

}  // namespace helperlib
