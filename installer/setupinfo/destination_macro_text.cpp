/*
 * Turns a directory text into a directory without asking the system anything. The leading macro is
 * looked up in a fixed table, its replacement comes from the caller's callback, and the rest of
 * the text is appended unchanged.
 */
#include "installer/setupinfo/destination_macro_text.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "installer/text/path_text.h"

namespace setupinfo {
namespace {

struct NamedMacro {
  std::string_view name;
  DestinationMacro macro;
};
constexpr NamedMacro kMacros[] = {
    {"$(AppPath)", DestinationMacro::kAppPath},
    {"$(WinPath)", DestinationMacro::kWinPath},
    {"$(WinSysPath)", DestinationMacro::kWinSysPath},
    {"$(WinSysPathSysFile)", DestinationMacro::kWinSysPathSysFile},
    {"$(ProgramFiles)", DestinationMacro::kProgramFiles},
    {"$(CommonFiles)", DestinationMacro::kCommonFiles},
    {"$(CommonFilesSys)", DestinationMacro::kCommonFilesSys},
    {"$(MSDAOPath)", DestinationMacro::kDataAccessPath},
};

}  // namespace

std::optional<DestinationMacro> DestinationMacroNamed(std::string_view name) {
  auto found = std::find_if(std::begin(kMacros), std::end(kMacros), [&](const NamedMacro& m) {
    return text::SameIgnoringCase(m.name, name);
  });
  if (found == std::end(kMacros)) return std::nullopt;
  return found->macro;
}

std::string ExpandDestinationMacro(
    const std::string& text, const std::string& destination_directory,
    const std::function<std::string(DestinationMacro)>& replacement_of) {
  // The replacement stands for the first `consumed` characters of the text.
  std::size_t consumed = 0;
  std::string replacement;
  if (text.compare(0, 2, "$(") == 0) {
    std::size_t close = text.find(')');
    std::optional<DestinationMacro> macro;
    // The name must match as a whole, closing parenthesis included, so "$(CommonFiles)" is not
    // mistaken for "$(CommonFilesSys)".
    if (close != std::string::npos)
      macro = DestinationMacroNamed(std::string_view(text).substr(0, close + 1));
    if (macro) {
      replacement = replacement_of(*macro);
      text::AddPathSeparator(replacement);
      consumed = close + 1;
      // With "$(AppPath)\Data" and the replacement "C:\App", consumed goes from 10 to 11, and the
      // result is "C:\App\Data" without a doubled backslash.
      if (consumed < text.size() && text[consumed] == '\\') ++consumed;
    }
  }
  // Zero means no known macro was found; an unknown one such as "$(Other)" is therefore treated as
  // a relative name.
  if (consumed == 0) {
    bool full_path = (text.size() > 1 && text[1] == ':') || (!text.empty() && text[0] == '\\');
    // Joined without adding a separator, so the destination directory must bring its own.
    if (!full_path) replacement = destination_directory;
  }
  return replacement + text.substr(consumed);
}

}  // namespace setupinfo
