#pragma once
// Program groups and icons, and the program group dialog.

#include <string>
#include <vector>

struct Setup;
namespace forms {
class Form;
}

namespace groups {

// Stages of the main sequence; until groups and icons are built they make nothing, and the
// group dialog leaves the program group name as it was.
void ShowProgramGroupDialog(Setup& setup, const std::vector<std::string>& existing_groups);
void CreateProgramGroup(Setup& setup, forms::Form* window, const std::string& name,
                        const std::string& group_file);
void CreateProgramIcon(Setup& setup, forms::Form* window, const std::string& target,
                       const std::string& arguments, const std::string& title, bool log);
void ActivateProgramManager(Setup& setup);

}  // namespace groups
