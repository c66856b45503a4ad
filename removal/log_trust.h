#pragma once
// Whether the removal program may act on a log, with no Windows dependency. The placed log lies
// in the application directory, which the users of the machine may be able to write; the
// installer vouches for it in its uninstall entry under HKEY_LOCAL_MACHINE, which only
// administrators can write, with the log's size and digest when it closed it. The removal
// program appends only its own marks after that.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "installer/platform/install_log_format.h"
#include "removal/removal_plan.h"

namespace removal {

// What the uninstall entry naming the log records of it; nothing of either when the
// installation did not come to close the log.
struct LogVouch {
  std::optional<std::uint32_t> size;
  std::string digest;
};

enum class LogTrust {
  kTrusted,
  kNoEntry,     // an uninstall of a log that no uninstall entry names
  kUnfinished,  // an uninstall of a log whose entry does not record it
  kChanged,     // the log is not what the installer closed, with the removal program's marks
};

// A rollback needs no entry: the installer starts it on its temporary log, in the folder only
// administrators, the system and the installing user may write. When an entry vouches for the
// log, in either mode, the log must be what the installer closed: the first size bytes have
// the digest, and every record after them is a mark of the removal program's own (UNDONE,
// COUNT), which can only make it do less.
LogTrust JudgeLog(std::string_view bytes, const platform::InstallLogContents& log,
                  const std::optional<LogVouch>& entry, RemovalMode mode);

}  // namespace removal
