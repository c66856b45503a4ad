/*
 * Cuts a command line apart by consuming it from the front. SplitCommandLine passes one shrinking
 * string to NextCommandLineToken three times, and whatever is left becomes rest. Tokens are
 * trimmed of blanks only, while SkipProgramName also steps over tabs.
 */
#include "installer/launch/command_line.h"

#include <algorithm>

namespace launch {
namespace {

void TrimBlanks(std::string& text) {
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  // For an empty text npos + 1 wraps to 0, which is still a valid place to erase from.
  text.erase(text.find_last_not_of(' ') + 1);
}

}  // namespace

std::optional<std::string> NextCommandLineToken(std::string& line) {
  TrimBlanks(line);
  std::string token;
  if (!line.empty() && line.front() == '"') {
    std::size_t closing = line.find('"', 1);
    if (closing == std::string::npos) return std::nullopt;
    token = line.substr(1, closing - 1);
    line.erase(0, closing + 1);
  } else {
    // The stopping character stays in line: C:\A-B gives C:\A and leaves -B, on which the next
    // call finds an empty token and fails.
    std::size_t end = std::min(line.find_first_of(" -/\""), line.size());
    token = line.substr(0, end);
    line.erase(0, end);
  }
  TrimBlanks(token);
  if (token.empty()) return std::nullopt;
  TrimBlanks(line);
  return token;
}

std::optional<CommandLineValues> SplitCommandLine(std::string line) {
  CommandLineValues values;
  TrimBlanks(line);
  for (std::string* value :
       {&values.source_directory, &values.temporary_log_path, &values.removal_program_path}) {
    std::optional<std::string> token = NextCommandLineToken(line);
    if (!token) return std::nullopt;
    *value = *token;
  }
  TrimBlanks(line);
  values.rest = line;
  return values;
}

std::string SkipProgramName(const std::string& full_command_line) {
  std::size_t end;
  if (!full_command_line.empty() && full_command_line.front() == '"') {
    end = full_command_line.find('"', 1);
    // An unclosed quote makes the whole line the program's name, so nothing remains after it.
    end = end == std::string::npos ? full_command_line.size() : end + 1;
  } else {
    end = std::min(full_command_line.find_first_of(" \t"), full_command_line.size());
  }
  std::size_t rest = full_command_line.find_first_not_of(" \t", end);
  return rest == std::string::npos ? "" : full_command_line.substr(rest);
}

}  // namespace launch
