#include "helperlib/printer_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace helperlib {
namespace {

TEST(DriverNameForModule, MatchesTheDriverFilesBaseNameIgnoringCase) {
  struct Case {
    const char* driver_path;
    bool matches;
  };
  for (const Case& c :
       std::vector<Case>{{"C:\\WINNT\\SYSTEM32\\SPOOL\\DRIVERS\\W32X86\\TRMAKER.DRV", true},
                         {"trmaker.dll", true},
                         {"trmaker", true},
                         {"D:/drivers/TrMaker.x.dll", false},
                         {"trmaker2.dll", false},
                         {"C:\\trmaker.d\\other.dll", false},
                         {"", false}}) {
    const std::vector<InstalledDriver> drivers{{"Tarn Driver", c.driver_path}};
    EXPECT_EQ(DriverNameForModule(drivers, "trmaker").has_value(), c.matches) << c.driver_path;
  }
}

TEST(DriverNameForModule, TakesTheFirstMatchInTheSystemsOrder) {
  const std::vector<InstalledDriver> drivers{
      {"Other", "other.dll"}, {"First", "TRMAKER.DLL"}, {"Second", "trmaker.drv"}};
  EXPECT_EQ(DriverNameForModule(drivers, "trmaker"), "First");
  EXPECT_FALSE(DriverNameForModule({}, "trmaker"));
}

TEST(PrinterNameOnDriver, TakesTheFirstPrinterOnTheDriverIgnoringCase) {
  const std::vector<LocalPrinter> printers{
      {"Office", "Other Driver"}, {"Studio", "TARN DRIVER"}, {"Annex", "Tarn Driver"}};
  EXPECT_EQ(PrinterNameOnDriver(printers, "Tarn Driver"), "Studio");
  EXPECT_FALSE(PrinterNameOnDriver(printers, "Tarn"));
}

TEST(CopyIntoNameBuffer, CopiesAt255CharactersAndLeavesALongerNameOut) {
  for (std::size_t length : {0u, 1u, 255u, 256u, 300u}) {
    const std::string name(length, 'n');
    // A guard byte past the 256 that every caller provides shows any write beyond them.
    std::vector<char> buffer(kPrinterNameBuffer + 1, '#');
    const bool fits = length <= 255;
    EXPECT_EQ(CopyIntoNameBuffer(name, buffer.data()), fits) << length;
    if (fits) {
      EXPECT_EQ(std::string(buffer.data()), name);
    } else {
      EXPECT_EQ(std::string(buffer.begin(), buffer.end()),
                std::string(kPrinterNameBuffer + 1, '#'));
    }
    EXPECT_EQ(buffer.back(), '#');
  }
}

}  // namespace
}  // namespace helperlib
