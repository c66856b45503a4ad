#pragma once
// The command line of the application-removal program, with no Windows dependency:
//     instremove -n <install log> [-e <level> -f] [-w <process id>] [-q]
// The log path is not quoted by the installer and may hold blanks: it runs from the word after
// -n to the next option or the end of the line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace removal {

struct RemovalOptions {
  std::string log_path;
  // Set with -e <level> -f: the installation did not finish (1 failure, 2 abort after a
  // failure, 3 the user quit) and everything it did is rolled back.
  std::optional<int> error_level;
  std::optional<std::uint32_t> wait_for_process;  // -w: wait until it has ended
  bool quiet = false;                             // -q: no questions

  bool rollback() const { return error_level.has_value(); }
};

// The arguments after the program's own name (quoted or not) in a whole command line.
std::string_view ArgumentsOf(std::string_view command_line);

// Nothing for anything but the command line above: an unknown or repeated option, -n without
// a path, -e without -f or a level other than 1, 2 or 3, -w without a decimal process id.
std::optional<RemovalOptions> ParseRemovalArguments(std::string_view arguments);

}  // namespace removal
