#pragma once
// The install log writer: the journal behind the toolkit's logging calls. Its file format is
// documented in docs/install-log-format.md.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "installer/platform/before_image_capture.h"

namespace platform {

// When a new action's BEGIN must be on the disk. kOnDisk: before NewAction returns, so that its
// change may follow at once. kWithNextAction: it is written at once and goes to the disk with
// the next flushed record, for a caller that makes no change of its own before it begins an
// inner action (whose BEGIN is flushed): one flush then serves both.
enum class BeginDurability { kOnDisk, kWithNextAction };

class InstallLogWriter {
 public:
  InstallLogWriter();
  ~InstallLogWriter();
  InstallLogWriter(const InstallLogWriter&) = delete;
  InstallLogWriter& operator=(const InstallLogWriter&) = delete;

  // Each answers 0 when done and a nonzero value on failure. Before Enable and after Disable
  // the record-writing calls write nothing and answer 0.
  long Enable(const std::string& path);
  long Disable();
  // Refuses an action whose before-images cannot be taken (a thing it changes may be there but
  // cannot be read): writes nothing and answers the read's error, and holds the action open
  // without ever writing it (docs/install-log-format.md, sections 4.1 and 7.4).
  // files_look: CaptureBeforeImages (before_image_capture.h).
  long NewAction(const std::string& key, const std::string& data,
                 BeginDurability durability = BeginDurability::kOnDisk,
                 FileLook files_look = FileLook::kLook);
  long CommitAction();
  long AbortAction();
  long AddActionNote(const std::string& text);
  long LogNote(const std::string& text);
  long LogWarning(const std::string& heading, const std::string& context, const std::string& text);
  long LogError(const std::string& heading, const std::string& context, const std::string& text);
  bool WithinAction() const;
  // Deletes the backups that before-images refer to, beside the log that logging started on.
  long DiscardBackups();
  // Takes again, for the innermost open action, the backups that NewAction could not take (a
  // file held open by another program), and records each one taken as a new before-image,
  // which replaces the earlier one of the same file. Called before each attempt at the change.
  long TakeMissingBackups();
  // Records, for an action of this log already closed, what it left as it is now: for changes
  // made after their action was committed (the values of a registry file, merged at once
  // after their actions). A later record of the same thing replaces an earlier one.
  long RecordInstalled(std::uint32_t action_id, const std::string& key, const std::string& data);
  // The id of the action begun last; 0 before logging.
  std::uint32_t LastActionId() const;
  // Whether the innermost open action found a file (not a directory) at path when it began,
  // as its before-image of that path says; nothing when it has none (logging is off, the
  // action was refused, or it records no file of that path).
  std::optional<bool> FileFoundBefore(const std::string& path) const;
  // What the last call could not do, for a person, when it answered nonzero and its answer
  // says less than that: the thing NewAction could not read, also when a later call answers
  // for that action again (docs/install-log-format.md, section 7.3). Empty after every other
  // call.
  const std::string& LastFailureText() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The writer that the toolkit table uses: one per process, as a library's own state would be.
InstallLogWriter& ProcessInstallLog();

}  // namespace platform
