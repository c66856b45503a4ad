/*
 * Every function here has an empty body, so the program group stages can be called but change
 * nothing and show no dialog.
 */
#include "installer/groups/groups.h"

namespace groups {

void ShowProgramGroupDialog(session::Session&, const std::vector<std::string>&) {}
void CreateProgramGroup(session::Session&, forms::Form*, const std::string&, const std::string&) {}
void CreateProgramIcon(session::Session&, forms::Form*, const std::string&, const std::string&,
                       const std::string&, bool) {}
void ActivateProgramManager(session::Session&) {}

}  // namespace groups
