#pragma once
// Program groups and icons: Start-menu folders and links on the new shell, Program Manager
// groups and items through the background form's DDE link elsewhere, and the program group
// dialog. Every group, folder, item and link is an install log action, with its before-image.

#include <string>
#include <vector>

#include "installer/platform/helper_library.h"
#include "installer/session/session.h"

namespace groups {

struct GroupsState {
  // The group or folder made last: links and items go into it.
  std::string current_program_group;
};

// The name of the label on the background form that is the client end of the Program Manager
// conversation.
inline constexpr char kDdeLabel[] = "lblDDE";
inline constexpr char kDdeLabelCaption[] =
    "This label is used for DDE connection to the Program Manager";

// frmProgramGroup, modal: the existing groups listed, the proposed name in the text box.
// Continue sets program_group_name to the text typed or chosen; Exit asks through QuitSetup.
void ShowProgramGroupDialog(session::Session& session, std::string& program_group_name,
                            const std::vector<std::string>& existing_groups);

// A group (Start-menu folder or Program Manager group) and an icon in the current group. On
// Windows NT 3.51 an icon's command line is the target's short path, a blank and the
// arguments; a target that does not exist is a failure for the caller.
void CreateProgramGroup(session::Session& session, GroupsState& state, forms::Form* window,
                        const std::string& name, const std::string& group_file);
void CreateProgramIcon(session::Session& session, GroupsState& state, forms::Form* window,
                       const std::string& target, const std::string& arguments,
                       const std::string& title);

void CreateShellFolder(session::Session& session, GroupsState& state, std::string name);
void CreateShellLink(session::Session& session, GroupsState& state, const std::string& target,
                     const std::string& arguments, std::string link_name);
void ProgManCreateGroup(session::Session& session, GroupsState& state, forms::Form* window,
                        std::string name, const std::string& group_file);
// A command line holding a double quote cannot travel in a Program Manager command: that is
// a failure (platform::SetupError) before anything is logged or sent.
void ProgManCreateItem(session::Session& session, GroupsState& state, forms::Form* window,
                       const std::string& command_line, std::string title);

// The common group and its items, made through the helper library when the installer runs
// with administrator rights; logged as Program Manager groups and items like the others.
void CreateCommonGroup(session::Session& session, GroupsState& state,
                       platform::HelperLibrary& helper, std::string name);
void CreateCommonItem(session::Session& session, GroupsState& state,
                      platform::HelperLibrary& helper, const std::string& target,
                      std::string title);

void ActivateProgramManager(session::Session& session);

}  // namespace groups
