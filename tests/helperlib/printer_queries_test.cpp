// The printer queries through the real library against Wine's spooler: the stand-in driver
// (bin/trmaker.dll) installed under a driver name, and local printers on it. Every run has a
// fresh machine, so what a test installs stays with it.

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>

#include "tests/helperlib/insthelp_loader.h"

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

TEST_F(PrinterQueriesTest, ANameOver255CharactersIsNotCopied) {
  const std::string long_driver(300, 'd');
  DWORD error = 0;
  if (!InstallDriver(long_driver, error))
    GTEST_SKIP() << "Wine's spooler refuses a driver name of 300 characters (error " << error
                 << "); the copy's limit is tested natively";
  NameAnswer driver = Ask(driver_name_, "trmaker");
  EXPECT_EQ(driver.result, 0);
  EXPECT_EQ(driver.text, kUntouched);
  EXPECT_TRUE(driver.guard_kept);
  // The whole driver name is still matched: its printer is found and fits.
  ASSERT_TRUE(AddPrinter("Tarn Studio", long_driver, error)) << "error " << error;
  EXPECT_EQ(Ask(printer_name_, "trmaker").text, "Tarn Studio");
  EXPECT_EQ(is_installed_(), 1);
}

}  // namespace
}  // namespace testing_support
