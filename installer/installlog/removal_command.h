#pragma once
// The command line of the application-removal program.

#include <cstdint>
#include <optional>
#include <string>

namespace installlog {

// Removal error levels: 0 registered for a later removal; 1, 2, 3 for a run at a failed exit.
inline constexpr int kRemovalForLater = 0;

// The error level that a failed exit hands the removal program: 1 for code 5 and any other
// code, 2 for code 4 (abort after a failure), 3 for codes 3 and 7 (the user quit, silent end).
int RemovalErrorLevel(int exit_code);

// The program (quoted when it holds a blank or a comma), " -n " and the log path as it is,
// a blank; then "-e <level> -f" when the level is not 0; then " -w <process id>" when a
// process id is given (the removal program waits for that process to end).
std::string BuildRemovalCommandLine(const std::string& program, const std::string& long_log_path,
                                    int level, std::optional<std::uint32_t> wait_for_process);

// The same with the log path in its long form and, when wait is true, this process's id.
// Fails with error 53 when the log does not exist.
std::string RemovalCommandLine(const std::string& program, const std::string& log_path, int level,
                               bool wait = false);

}  // namespace installlog
