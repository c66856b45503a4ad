/*
 * Supplies the log's long path and this process's id, and leaves the wording to
 * BuildRemovalCommandLine.
 */
#include "installer/installlog/removal_command.h"

#include "installer/platform/windows_services.h"
#include "installer/text/path_files.h"

namespace installlog {

std::string RemovalCommandLine(const std::string& program, const std::string& log_path, int level,
                               bool wait) {
  std::optional<std::uint32_t> process;
  // Without wait this stays empty, which leaves out -w.
  if (wait) process = platform::Services().GetCurrentProcessId();
  return BuildRemovalCommandLine(program, text::LongPathOf(log_path), level, process);
}

}  // namespace installlog
