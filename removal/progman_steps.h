#pragma once
// Deleting a Program Manager item or group that the installation made, through the PROGMAN
// server. On a shell of Start-menu folders the action's folder and link steps, carried out
// before these, have done the work already; the server is asked all the same, for a shell that
// keeps groups of its own.

#include <optional>

#include "removal/removal_plan.h"
#include "removal/undo_steps.h"

namespace removal {

// kDeleteProgManItem: the item goes from its group (ShowGroup, then DeleteItem). A server that
// refuses either has no such item (any more).
std::optional<Leftover> DeleteProgManItem(const UndoStep& step);

// kDeleteProgManGroup: the group goes only once the server says it holds nothing, since a
// shell may delete a group's folder with everything in it; one the server no longer lists is
// gone already.
std::optional<Leftover> DeleteProgManGroup(const UndoStep& step);

}  // namespace removal
