// The printer queries through the real library against Wine's spooler: the stand-in driver
// (bin/trmaker.dll) installed under a driver name, and local printers on it. Every run has a
// fresh machine, so what a test installs stays with it.

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "tests/helperlib/insthelp_loader.h"
#include "tests/support/import_redirect.h"

namespace testing_support {
namespace {

using NameExport = LONG(WINAPI*)(LPCSTR, LPSTR);
using MakerSettingsExport = LONG(WINAPI*)(LONG);

constexpr char kDriver[] = "Tarn Ridge Maker";

// The driver file in the spooler's driver directory and the driver installed on it; false
// (and the spooler's error in error) when the spooler refuses the driver.
bool InstallDriver(const std::string& name, DWORD& error) {
  char directory[MAX_PATH];
  DWORD needed = 0;
  if (!::GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(directory),
                                    sizeof directory, &needed) ||
      !::CopyFileA(BuildOutputPath("bin/trmaker.dll").c_str(),
                   (std::string(directory) + "\\trmaker.dll").c_str(), FALSE)) {
    error = ::GetLastError();
    return false;
  }
  DRIVER_INFO_2A driver{};
  driver.cVersion = 2;
  driver.pName = const_cast<char*>(name.c_str());
  driver.pDriverPath = const_cast<char*>("trmaker.dll");
  driver.pDataFile = const_cast<char*>("trmaker.dll");
  driver.pConfigFile = const_cast<char*>("trmaker.dll");
  if (::AddPrinterDriverA(nullptr, 2, reinterpret_cast<BYTE*>(&driver))) return true;
  error = ::GetLastError();
  return false;
}

bool AddPrinter(const std::string& name, const std::string& driver, DWORD& error) {
  PRINTER_INFO_2A printer{};
  printer.pPrinterName = const_cast<char*>(name.c_str());
  printer.pPortName = const_cast<char*>("FILE:");
  printer.pDriverName = const_cast<char*>(driver.c_str());
  printer.pPrintProcessor = const_cast<char*>("WinPrint");
  printer.pDatatype = const_cast<char*>("RAW");
  platform::UniquePrinter added(::AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&printer)));
  error = ::GetLastError();
  return static_cast<bool>(added);
}

class PrinterQueriesTest : public ::testing::Test {
 protected:
  // The answer of a name export and what it left in a 256-byte buffer with a guard byte after.
  struct NameAnswer {
    LONG result;
    std::string text;
    bool guard_kept;
  };
  NameAnswer Ask(NameExport query, const char* module) {
    std::string buffer(257, '#');
    LONG result = query(module, buffer.data());
    return {result, result ? std::string(buffer.c_str()) : buffer.substr(0, 256),
            buffer[256] == '#'};
  }

  InsthelpLibrary library_;
  NameExport driver_name_ = library_.Export<NameExport>("DriverNameFromDriverModule");
  NameExport printer_name_ = library_.Export<NameExport>("PrinterNameFromDriverModule");
  NoArgumentExport is_installed_ = library_.Export<NoArgumentExport>("IsTRPrinterInstalled");
  MakerSettingsExport maker_settings_ = library_.Export<MakerSettingsExport>("MakerSettings");
};

const std::string kUntouched(256, '#');

TEST_F(PrinterQueriesTest, FindsTheDriverAndThenItsFirstPrinter) {
  // No driver of that file: every query answers 0 and leaves the buffer alone.
  EXPECT_EQ(Ask(driver_name_, "trmaker").text, kUntouched);
  EXPECT_EQ(Ask(printer_name_, "trmaker").result, 0);
  EXPECT_EQ(is_installed_(), 0);
  EXPECT_EQ(maker_settings_(0), 0);

  DWORD error = 0;
  ASSERT_TRUE(InstallDriver(kDriver, error)) << "the spooler refused the driver, error " << error;
  NameAnswer driver = Ask(driver_name_, "TRMAKER");
  EXPECT_EQ(driver.result, 1);
  EXPECT_EQ(driver.text, kDriver);
  EXPECT_EQ(Ask(driver_name_, "trmaker2").result, 0);
  // The driver without a printer.
  NameAnswer none = Ask(printer_name_, "trmaker");
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.text, kUntouched);
  EXPECT_EQ(is_installed_(), 0);
  EXPECT_EQ(maker_settings_(0), 0);

  // Wine lists its printers by name, so the first made is also the first in its list.
  ASSERT_TRUE(AddPrinter("Tarn Annex", kDriver, error)) << "error " << error;
  ASSERT_TRUE(AddPrinter("Tarn Studio", kDriver, error)) << "error " << error;
  NameAnswer printer = Ask(printer_name_, "trmaker");
  EXPECT_EQ(printer.result, 1);
  EXPECT_EQ(printer.text, "Tarn Annex");
  EXPECT_TRUE(printer.guard_kept);
  EXPECT_EQ(is_installed_(), 1);
  // Without the dialog it only opens the printer; the driver is asked for no dialog.
  EXPECT_EQ(maker_settings_(0), 1);
  EXPECT_EQ(::GetEnvironmentVariableA("STAND_IN_DRIVER_PROMPTS", nullptr, 0), 0u);
}

// The stand-in driver takes the place of a person at the dialog: while it is open it calls
// MakerSettings again, which answers 1 and opens no second dialog.
TEST_F(PrinterQueriesTest, TheDialogIsShownOnceWhileItIsOpen) {
  DWORD error = 0;
  ASSERT_TRUE(InstallDriver(kDriver, error)) << "error " << error;
  ASSERT_TRUE(AddPrinter("Tarn Studio", kDriver, error)) << "error " << error;
  EXPECT_EQ(maker_settings_(1), 1);
  char text[16] = "";
  ::GetEnvironmentVariableA("STAND_IN_DRIVER_PROMPTS", text, sizeof text);
  if (std::string(text).empty())
    GTEST_SKIP() << "Wine's spooler did not hand the dialog request to the driver";
  EXPECT_STREQ(text, "1");
  ::GetEnvironmentVariableA("STAND_IN_DRIVER_NESTED_ANSWER", text, sizeof text);
  EXPECT_STREQ(text, "1");
  // The flag is clear again afterwards: a later call shows the dialog anew.
  EXPECT_EQ(maker_settings_(1), 1);
  ::GetEnvironmentVariableA("STAND_IN_DRIVER_PROMPTS", text, sizeof text);
  EXPECT_STREQ(text, "2");
}

// A stand-in for the spooler's lists, put in the place of the library's imports: one driver on
// trmaker.dll and one local printer on it, under names of any length.
std::string listed_driver;
std::string listed_printer;

// One record of type Record with the texts after it, as the spooler lays out a list: a call
// with too small a buffer learns the size. fill(record, put) sets the record's texts through
// put, which copies a text behind the record and answers where it went.
template <typename Record, typename Fill>
BOOL ListOne(std::size_t texts_size, Fill fill, BYTE* buffer, DWORD size, DWORD* needed,
             DWORD* count) {
  *needed = static_cast<DWORD>(sizeof(Record) + texts_size);
  *count = 0;
  if (size < *needed) {
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* record = new (buffer) Record{};
  char* next = reinterpret_cast<char*>(buffer + sizeof(Record));
  fill(*record, [&](const std::string& text) {
    char* at = next;
    std::memcpy(at, text.c_str(), text.size() + 1);
    next += text.size() + 1;
    return at;
  });
  *count = 1;
  return TRUE;
}

constexpr char kListedDriverPath[] = "C:\\DRIVERS\\trmaker.dll";

BOOL WINAPI ListOneDriver(LPSTR, LPSTR, DWORD, BYTE* buffer, DWORD size, DWORD* needed,
                          DWORD* count) {
  return ListOne<DRIVER_INFO_2A>(
      listed_driver.size() + 1 + sizeof kListedDriverPath,
      [](DRIVER_INFO_2A& record, auto put) {
        record.pName = put(listed_driver);
        record.pDriverPath = put(kListedDriverPath);
      },
      buffer, size, needed, count);
}

BOOL WINAPI ListOnePrinter(DWORD, LPSTR, DWORD, BYTE* buffer, DWORD size, DWORD* needed,
                           DWORD* count) {
  return ListOne<PRINTER_INFO_2A>(
      listed_printer.size() + 1 + listed_driver.size() + 1,
      [](PRINTER_INFO_2A& record, auto put) {
        record.pPrinterName = put(listed_printer);
        record.pDriverName = put(listed_driver);
      },
      buffer, size, needed, count);
}

// The library's imports of the two spooler lists point at the stand-ins for the test's time.
class LongNamesTest : public PrinterQueriesTest {
 protected:
  void SetUp() override {
    drivers_ =
        RedirectImport(library_.module(), "WINSPOOL.DRV", "EnumPrinterDriversA",
                       reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&ListOneDriver)));
    printers_ =
        RedirectImport(library_.module(), "WINSPOOL.DRV", "EnumPrintersA",
                       reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&ListOnePrinter)));
    ASSERT_TRUE(drivers_ && printers_) << "insthelp.dll does not import the spooler's lists";
  }
  void TearDown() override {
    if (drivers_)
      RedirectImport(library_.module(), "WINSPOOL.DRV", "EnumPrinterDriversA", drivers_);
    if (printers_) RedirectImport(library_.module(), "WINSPOOL.DRV", "EnumPrintersA", printers_);
  }
  FARPROC drivers_ = nullptr;
  FARPROC printers_ = nullptr;
};

// A name of 255 characters fills the 256-byte buffer with its zero; a longer one is not copied
// at all, and the guard byte after the buffer is never written. Inside the library the whole
// driver name is matched, however long.
TEST_F(LongNamesTest, ANameOver255CharactersIsNotCopied) {
  const struct {
    std::size_t driver_length, printer_length;
  } cases[] = {{255, 255}, {256, 20}, {300, 256}, {20, 1000}};
  for (const auto& names : cases) {
    SCOPED_TRACE("driver " + std::to_string(names.driver_length) + ", printer " +
                 std::to_string(names.printer_length));
    listed_driver.assign(names.driver_length, 'd');
    listed_printer.assign(names.printer_length, 'p');
    for (auto [query, name] :
         {std::pair{driver_name_, listed_driver}, std::pair{printer_name_, listed_printer}}) {
      NameAnswer answer = Ask(query, "trmaker");
      EXPECT_TRUE(answer.guard_kept);
      if (name.size() <= 255) {
        EXPECT_EQ(answer.result, 1);
        EXPECT_EQ(answer.text, name);
      } else {
        EXPECT_EQ(answer.result, 0);
        EXPECT_EQ(answer.text, kUntouched);
      }
    }
    EXPECT_EQ(is_installed_(), 1);
  }
}

}  // namespace
}  // namespace testing_support
