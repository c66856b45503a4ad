#include "installer/groups/groups.h"

namespace groups {

void ShowProgramGroupDialog(Setup&, const std::vector<std::string>&) {}
void CreateProgramGroup(Setup&, forms::Form*, const std::string&, const std::string&) {}
void CreateProgramIcon(Setup&, forms::Form*, const std::string&, const std::string&,
                       const std::string&, bool) {}
void ActivateProgramManager(Setup&) {}

}  // namespace groups
