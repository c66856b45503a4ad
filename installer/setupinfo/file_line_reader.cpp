#include "installer/setupinfo/file_line_reader.h"

#include <windows.h>

#include "installer/platform/windows_services.h"
#include "installer/session/messages.h"
#include "installer/setupinfo/destination_macros.h"
#include "installer/setupinfo/ini_file.h"
#include "installer/setupinfo/path_checks.h"

namespace setupinfo {
namespace {

constexpr int kSectionLabel = 426;
constexpr int kInvalidLine = 427;

}  // namespace

void EndWithInvalidLine(session::Session& session, const SetupInfoState& setup_info,
                        const std::string& section, const std::string& line) {
  const session::Session& texts = session;
  session::ShowLoggedMessage(session,
                             setup_info.setup_info_path + texts.two_line_feeds +
                                 session::LoadMessage(kInvalidLine) + texts.two_line_feeds +
                                 session::LoadMessage(kSectionLabel) + section + texts.line_feed +
                                 line,
                             MB_OK | MB_ICONSTOP, session.setup_title);
  session::QuitSetup(session, session.background, session::kExitFailure);
  platform::EndProgram(session::kExitFailure);
}

bool ReadFileLine(session::Session& session, SetupInfoState& setup_info,
                  registry::RegistryState& registry, const std::string& section, int n,
                  FileRecord& record) {
  std::string line =
      ReadIniValue(setup_info.setup_info_path, section, kFileKey + std::to_string(n));
  if (line.empty()) return false;
  FileLineDependencies machine{
      [&](const std::string& text) {
        return ResolveDestinationMacro(session, setup_info, registry, text);
      },
      [&session](const std::string& text) {
        return ValidatePath(session, text, /*must_exist=*/false, /*show_message=*/false);
      }};
  if (!ParseFileLine(line, machine, setup_info.split_file_name, record))
    EndWithInvalidLine(session, setup_info, section, line);
  return true;
}

}  // namespace setupinfo
