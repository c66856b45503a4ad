/*
 * Checks the log's bytes and parsed records against the size and digest in its uninstall entry.
 * Without both of these the mode decides: a rollback is let through, and an uninstall gets the
 * result that tells what is lacking.
 */
#include "removal/log_trust.h"

#include <algorithm>

#include "installer/platform/content_digest.h"

namespace removal {

LogTrust JudgeLog(std::string_view bytes, const platform::InstallLogContents& log,
                  const std::optional<LogVouch>& entry, RemovalMode mode) {
  bool vouched = entry && entry->size && !entry->digest.empty();
  if (!vouched) {
    if (mode == RemovalMode::kRollback) return LogTrust::kTrusted;
    return entry ? LogTrust::kUnfinished : LogTrust::kNoEntry;
  }
  const std::size_t size = *entry->size;
  if (size > bytes.size() || platform::DigestOfBytes(bytes.substr(0, size)) != entry->digest)
    return LogTrust::kChanged;
  bool only_marks_after =
      std::all_of(log.records.begin(), log.records.end(), [&](const platform::LogRecord& record) {
        // Records that start below size are covered by the digest; with a size of 500, one at
        // offset 500 must be a mark.
        return record.offset < size || record.kind == platform::LogRecordKind::kUndone ||
               record.kind == platform::LogRecordKind::kCount;
      });
  return only_marks_after ? LogTrust::kTrusted : LogTrust::kChanged;
}

}  // namespace removal
