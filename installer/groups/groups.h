#pragma once
// Program groups and icons, and the program group dialog.

#include <string>
#include <vector>

#include "installer/session/session.h"

namespace groups {

// Stages of the main sequence; until groups and icons are built they make nothing, and the
// group dialog leaves the program group name as it was.
void ShowProgramGroupDialog(session::Session& session,
                            const std::vector<std::string>& existing_groups);
void CreateProgramGroup(session::Session& session, forms::Form* window, const std::string& name,
                        const std::string& group_file);
void CreateProgramIcon(session::Session& session, forms::Form* window, const std::string& target,
                       const std::string& arguments, const std::string& title, bool log);
void ActivateProgramManager(session::Session& session);

}  // namespace groups
