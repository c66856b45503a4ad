#pragma once
// Carrying out the steps of a removal plan on this machine.

#include <functional>
#include <optional>
#include <string>

#include "removal/removal_plan.h"

namespace removal {

// Asked before a shared file that no program uses any more is deleted; true to delete it.
using SharedFileQuestion = std::function<bool(const std::string& path)>;

// What a step left as it is, and why. A kept thing is left for good (a shared file the user
// keeps, an installed directory that holds the user's own files, a change this program cannot
// undo); anything else is left undone, and a second run tries again.
struct Leftover {
  std::string why;
  bool kept = false;
};

// Nothing when the step is done (or there was nothing to do).
std::optional<Leftover> CarryOut(const UndoStep& step, RemovalMode mode,
                                 const SharedFileQuestion& may_remove);

// Deletes a file, read-only or not; nothing when it is gone (or was not there), else why not.
std::optional<std::string> DeleteFileForGood(const std::string& path);

}  // namespace removal
