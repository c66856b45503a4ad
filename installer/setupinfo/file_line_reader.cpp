#include "installer/setupinfo/file_line_reader.h"

#include <windows.h>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/messages/messages.h"
#include "installer/messages/path_checks.h"
#include "installer/platform/windows_services.h"
#include "installer/setupinfo/destination_macros.h"
#include "installer/setupinfo/ini_file.h"

namespace setupinfo {
namespace {

constexpr int kSectionLabel = 426;
constexpr int kInvalidLine = 427;

}  // namespace

void EndWithInvalidLine(Setup& setup, const std::string& section, const std::string& line) {
  const messages::MessagesState& texts = setup.messages;
  messages::ShowLoggedMessage(setup,
                              setup.driver.setup_info_path + texts.two_line_feeds +
                                  messages::LoadMessage(kInvalidLine) + texts.two_line_feeds +
                                  messages::LoadMessage(kSectionLabel) + section +
                                  texts.line_feed + line,
                              MB_OK | MB_ICONSTOP, setup.driver.setup_title);
  driver::QuitSetup(setup, setup.background, driver::kExitFailure);
  platform::EndProgram(driver::kExitFailure);
}

bool ReadFileLine(Setup& setup, const std::string& section, int n, FileRecord& record) {
  std::string line =
      ReadIniValue(setup.driver.setup_info_path, section, kFileKey + std::to_string(n));
  if (line.empty()) return false;
  FileLineDependencies machine{
      [&setup](const std::string& text) { return ResolveDestinationMacro(setup, text); },
      [&setup](const std::string& text) {
        return messages::ValidatePath(setup, text, /*must_exist=*/false, /*show_message=*/false);
      }};
  if (!ParseFileLine(line, machine, setup.disk.split_file_name, record))
    EndWithInvalidLine(setup, section, line);
  return true;
}

}  // namespace setupinfo
