// DriverNameFromDriverModule, PrinterNameFromDriverModule, IsTRPrinterInstalled and
// MakerSettings: the product's printer driver, found by its driver file's name, and the local
// printers on it, asked of the spooler at the levels Windows NT 3.51 knows.

#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>
#include <vector>

#include "helperlib/insthelp.h"
#include "helperlib/printer_names.h"
#include "installer/platform/win_handles.h"

namespace {

constexpr char kProductDriverModule[] = "trmaker";

// Set while MakerSettings has its driver's dialog open: a call made from inside that dialog
// (a message handler of the same program) must not open a second one. Lives from load to
// unload, like the library.
bool settings_dialog_open = false;

// One of the spooler's lists, in whole DWORDs for the alignment of its records; empty when
// the list is empty or cannot be read. enumerate(buffer, size, needed, count) is the call.
template <typename Enumerate>
std::vector<DWORD> SpoolerList(Enumerate enumerate, DWORD& count) {
  DWORD needed = 0;
  count = 0;
  enumerate(nullptr, 0, &needed, &count);
  if (needed == 0) return {};
  std::vector<DWORD> buffer((needed + sizeof(DWORD) - 1) / sizeof(DWORD));
  if (!enumerate(reinterpret_cast<BYTE*>(buffer.data()),
                 static_cast<DWORD>(buffer.size() * sizeof(DWORD)), &needed, &count)) {
    count = 0;
    return {};
  }
  return buffer;
}

// The pairs of names that a list's records hold in the fields first and second, records
// that lack either left out. The pairs point into list, which must outlive them.
template <typename Pair, typename Record>
std::vector<Pair> NamePairs(const std::vector<DWORD>& list, DWORD count, LPSTR Record::*first,
                            LPSTR Record::*second) {
  const auto* records = reinterpret_cast<const Record*>(list.data());
  std::vector<Pair> pairs;
  for (DWORD i = 0; i < count; ++i) {
    if (records[i].*first && records[i].*second)
      pairs.push_back({records[i].*first, records[i].*second});
  }
  return pairs;
}

std::optional<std::string> DriverNameOf(const char* module) {
  DWORD count = 0;
  std::vector<DWORD> list = SpoolerList(
      [](BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
        return ::EnumPrinterDriversA(nullptr, nullptr, 2, buffer, size, needed, count);
      },
      count);
  const std::vector<helperlib::InstalledDriver> drivers = NamePairs<helperlib::InstalledDriver>(
      list, count, &DRIVER_INFO_2A::pName, &DRIVER_INFO_2A::pDriverPath);
  std::optional<std::string_view> name = helperlib::DriverNameForModule(drivers, module);
  if (!name) return std::nullopt;
  return std::string(*name);
}

// The whole name, however long: only what reaches a caller's buffer is bounded.
std::optional<std::string> PrinterNameOf(const char* module) {
  std::optional<std::string> driver = DriverNameOf(module);
  if (!driver) return std::nullopt;
  DWORD count = 0;
  std::vector<DWORD> list = SpoolerList(
      [](BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
        return ::EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, size, needed, count);
      },
      count);
  const std::vector<helperlib::LocalPrinter> printers = NamePairs<helperlib::LocalPrinter>(
      list, count, &PRINTER_INFO_2A::pPrinterName, &PRINTER_INFO_2A::pDriverName);
  std::optional<std::string_view> name = helperlib::PrinterNameOnDriver(printers, *driver);
  if (!name) return std::nullopt;
  return std::string(*name);
}

LONG CopyAnswer(const std::optional<std::string>& name, LPSTR buffer) {
  return name && buffer && helperlib::CopyIntoNameBuffer(*name, buffer) ? 1 : 0;
}

// The driver's own dialog, no owner window; what the person chose becomes the printer's
// default settings. The dialog's answer changes nothing here.
void ShowSettingsDialog(HANDLE printer, std::string& name, LONG record_size) {
  settings_dialog_open = true;
  std::vector<BYTE> record(static_cast<std::size_t>(record_size));
  ::DocumentPropertiesA(nullptr, printer, name.data(), reinterpret_cast<DEVMODEA*>(record.data()),
                        nullptr, DM_IN_PROMPT | DM_UPDATE);
  settings_dialog_open = false;
}

}  // namespace

extern "C" LONG WINAPI DriverNameFromDriverModule(LPCSTR module, LPSTR buffer) {
  try {
    return module ? CopyAnswer(DriverNameOf(module), buffer) : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" LONG WINAPI PrinterNameFromDriverModule(LPCSTR module, LPSTR buffer) {
  try {
    return module ? CopyAnswer(PrinterNameOf(module), buffer) : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" LONG WINAPI IsTRPrinterInstalled() {
  try {
    return PrinterNameOf(kProductDriverModule) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" LONG WINAPI MakerSettings(LONG show) {
  try {
    std::optional<std::string> name = PrinterNameOf(kProductDriverModule);
    if (!name) return 0;
    platform::UniquePrinter printer;
    if (!::OpenPrinterA(name->data(), printer.put(), nullptr)) return 0;
    const LONG record_size =
        ::DocumentPropertiesA(nullptr, printer.get(), name->data(), nullptr, nullptr, 0);
    if (record_size < 0) return 0;
    if (show && !settings_dialog_open) ShowSettingsDialog(printer.get(), *name, record_size);
    return 1;
  } catch (...) {
    settings_dialog_open = false;
    return 0;
  }
}
