#include "installer/setupinfo/file_line_reader.h"

#include <windows.h>

#include "installer/platform/windows_services.h"
#include "installer/session/message_text.h"
#include "installer/session/messages.h"
#include "installer/session/own_texts.h"
#include "installer/setupinfo/destination_macros.h"
#include "installer/setupinfo/ini_file.h"
#include "installer/setupinfo/path_checks.h"

namespace setupinfo {
namespace {

constexpr int kSectionLabel = 426;
constexpr int kInvalidLine = 427;

// The box of a fault in a file section, showing the file, what is wrong, the section and the
// line (none when the fault is where the section ends); then the installation ends.
[[noreturn]] void EndWithSectionFault(session::Session& session, const SetupInfoState& setup_info,
                                      const std::string& fault, const std::string& section,
                                      const std::string& line) {
  const session::Session& texts = session;
  std::string text = setup_info.setup_info_path + texts.two_line_feeds + fault +
                     texts.two_line_feeds + session::LoadMessage(kSectionLabel) + section;
  if (!line.empty()) text += texts.line_feed + line;
  session::ShowLoggedMessage(session, text, MB_OK | MB_ICONSTOP, session.setup_title);
  session::QuitSetup(session, session.background, session::kExitFailure);
  // The function is declared as never returning, so control must not run past this call.
  platform::EndProgram(session::kExitFailure);
}

// The split file being read lacks its last piece: the section ends, or another file begins,
// before it.
[[noreturn]] void EndWithUnfinishedSplitFile(session::Session& session,
                                             const SetupInfoState& setup_info,
                                             const std::string& section, const std::string& line) {
  // The name is still there to show, because ParseFileLine clears it only for a valid last piece.
  EndWithSectionFault(session, setup_info,
                      session::FillPlaceholders(session::kUnfinishedSplitFileText,
                                                {{"|1", setup_info.split_file_name}}),
                      section, line);
}

}  // namespace

void EndWithInvalidLine(session::Session& session, const SetupInfoState& setup_info,
                        const std::string& section, const std::string& line) {
  EndWithSectionFault(session, setup_info, session::LoadMessage(kInvalidLine), section, line);
}

bool ReadFileLine(session::Session& session, SetupInfoState& setup_info,
                  registry::RegistryState& registry, const std::string& section, int n,
                  FileRecord& record) {
  std::string line =
      ReadIniValue(setup_info.setup_info_path, section, kFileKey + std::to_string(n));
  if (line.empty()) {
    if (!setup_info.split_file_name.empty())
      EndWithUnfinishedSplitFile(session, setup_info, section, "");
    return false;
  }
  // Within one walk (line after line of one section) a directory already found usable is not
  // checked again: a product's lines mostly name one directory, and the check asks its drive.
  SetupInfoState::CheckedDirectory& checked = setup_info.last_checked_directory;
  if (checked.line != n - 1 || checked.section != section) {
    checked = {};
    checked.section = section;
  }
  checked.line = n;
  FileLineDependencies machine{
      [&](const std::string& text) {
        return ResolveDestinationMacro(session, setup_info, registry, text);
      },
      [&](const std::string& text) {
        if (!checked.usable.empty() && text == checked.text) return checked.usable;
        checked.text = text;
        checked.usable = ValidatePath(session, text, /*must_exist=*/false, /*show_message=*/false);
        return checked.usable;
      }};
  switch (ParseFileLine(line, machine, setup_info.split_file_name, record)) {
    case LineVerdict::kValid:
      return true;
    case LineVerdict::kUnfinishedSplitFile:
      EndWithUnfinishedSplitFile(session, setup_info, section, line);
    case LineVerdict::kInvalid:
      break;
  }
  EndWithInvalidLine(session, setup_info, section, line);
}

}  // namespace setupinfo
