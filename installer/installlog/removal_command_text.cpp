/*
 * Maps exit codes to removal error levels and joins the command line from its arguments.
 */
#include "installer/installlog/removal_command.h"
#include "installer/text/quote_path.h"

namespace installlog {

int RemovalErrorLevel(int exit_code) {
  switch (exit_code) {
    case 3:
    case 7:
      return 3;
    case 4:
      return 2;
    default:
      return 1;
  }
}

std::string BuildRemovalCommandLine(const std::string& program, const std::string& long_log_path,
                                    int level, std::optional<std::uint32_t> wait_for_process) {
  // The closing blank always stays: level 2 continues with "-e 2 -f", while level 0 with a process
  // id has two blanks before "-w".
  std::string line = text::QuotePathIfNeeded(program) + " -n " + long_log_path + " ";
  if (level != kRemovalForLater) line += "-e " + std::to_string(level) + " -f";
  if (wait_for_process) line += " -w " + std::to_string(*wait_for_process);
  return line;
}

}  // namespace installlog
