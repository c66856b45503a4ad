#pragma once
// The installer's command line: splitting it into its three values, as the installer reads it
// and as the first stage that writes it checks it.

#include <optional>
#include <string>

namespace launch {

// Takes the next token off the front of line (changed in place). A token ends at the first
// blank, "-", "/" or double quote; one that starts with a double quote runs to the next double
// quote. No value (the error flag) for an unclosed quote or an empty token.
std::optional<std::string> NextCommandLineToken(std::string& line);

struct CommandLineValues {
  std::string source_directory;
  std::string temporary_log_path;
  std::string removal_program_path;
  // What follows the third token, trimmed; the line is usable only when this is empty, which
  // the caller checks after the existence checks of the two files.
  std::string rest;
};

// The first three tokens; no value when one of them is missing or empty.
std::optional<CommandLineValues> SplitCommandLine(std::string line);

// A process's full command line without the program's name (quoted or up to the first blank
// or tab) and the blanks after it.
std::string SkipProgramName(const std::string& full_command_line);

}  // namespace launch
