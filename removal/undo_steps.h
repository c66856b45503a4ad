#pragma once
// Carrying out the steps of a removal plan on this machine.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "removal/removal_plan.h"

namespace removal {

// Asked before a shared file that no program uses any more is deleted; true to delete it.
using SharedFileQuestion = std::function<bool(const std::string& path)>;

// Puts on record, before a shared count is set, the count it is set to, so that a second run
// sets the same and never lowers it twice; nothing when that is on the disk, else why not.
using CountRecord = std::function<std::optional<std::string>(std::uint32_t count)>;

// What a step left as it is, and why. A kept thing is left for good (a shared file the user
// keeps, an installed directory that holds the user's own files, a change this program cannot
// undo); anything else is left undone, and a second run tries again.
struct Leftover {
  std::string why;
  bool kept = false;
};

// Nothing when the step is done (or there was nothing to do).
std::optional<Leftover> CarryOut(const UndoStep& step, RemovalMode mode,
                                 const SharedFileQuestion& may_remove,
                                 const CountRecord& record_count);

// Deletes a file, read-only or not; nothing when it is gone (or was not there), else why not.
std::optional<std::string> DeleteFileForGood(const std::string& path);

}  // namespace removal
