// The removal program's command line on any bytes, taken as a whole command line. Besides the
// sanitizers' own findings, a broken promise aborts: what is read names a log and a level of 1,
// 2 or 3 if any; and a log path the installer can write, handed on by the installer's own
// writer with the same level and process id, reads back the same.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "installer/installlog/removal_command.h"
#include "removal/removal_command_line.h"
#include "tests/support/fuzz_promise.h"

namespace {

using fuzzing::Require;
using removal::RemovalOptions;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The installer writes the log path unquoted as it stands: a long path of a file, so with no
// blank at either end and no word that reads as one of the program's options.
bool InstallerCanWrite(std::string_view path) {
  if (IsBlank(path.front()) || IsBlank(path.back())) return false;
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') return false;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    bool starts_word = i == 0 || IsBlank(path[i - 1]);
    bool ends_word = i + 2 == path.size() || IsBlank(path[i + 2]);
    bool option = (path[i] == '-' || path[i] == '/') &&
                  std::string_view("nefwqNEFWQ").find(path[i + 1]) != std::string_view::npos;
    if (starts_word && ends_word && option) return false;
  }
  return true;
}

void CheckHandedOn(const RemovalOptions& options) {
  if (!InstallerCanWrite(options.log_path)) return;
  std::string line = installlog::BuildRemovalCommandLine(
      "C:\\Program Files\\Tarn Ridge\\instremove.exe", options.log_path,
      options.error_level.value_or(installlog::kRemovalForLater), options.wait_for_process);
  std::optional<RemovalOptions> again = removal::ParseRemovalArguments(removal::ArgumentsOf(line));
  Require(again.has_value(), "what the installer writes can be read");
  Require(again->log_path == options.log_path && again->error_level == options.error_level &&
              again->wait_for_process == options.wait_for_process && !again->quiet,
          "what the installer writes reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  std::optional<RemovalOptions> options =
      removal::ParseRemovalArguments(removal::ArgumentsOf(line));
  if (!options) return 0;
  Require(!options->log_path.empty(), "a log is named");
  Require(!options->error_level || (*options->error_level >= 1 && *options->error_level <= 3),
          "a level is 1, 2 or 3");
  CheckHandedOn(*options);
  return 0;
}
