#include "installer/groups/groups.h"

#include <windows.h>

#include "installer/platform/forms.h"
#include "installer/platform/progman_commands.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace groups {
namespace {

constexpr int kCannotMakeGroup = 465;
constexpr int kCannotMakeIcon = 466;
constexpr int kProgramManagerTitle = 471;
constexpr char kProgramManagerWindow[] = "Program Manager";
constexpr char kProgManLinkTopic[] = "PROGMAN|PROGMAN";
constexpr int kLinkTopicAttempts = 20;
constexpr int kManualLink = 2;
constexpr int kLinkTimeoutTenths = 100;

enum class ProgManKind { kItem = 1, kGroup = 2 };

[[noreturn]] void RefuseDoubleQuote(const std::string& what) {
  throw platform::SetupError(platform::kErrorInvalidArgument,
                             what +
                                 " holds a double quote, which a Program Manager command "
                                 "cannot carry.");
}

// A command that cannot be built holds a double quote that the caller let through.
std::string Checked(std::optional<std::string> command, const std::string& what) {
  if (!command) RefuseDoubleQuote(what);
  return *command;
}

// A failure of the conversation changes nothing for the installation: whatever Program
// Manager did not make is still on record, and the removal program finds out.
void SendIgnoringFailure(forms::Control& link, const std::string& command) {
  try {
    link.LinkExecute(command);
  } catch (const platform::SetupError&) {
  }
}

void OpenProgramManagerLink(forms::Control& link) {
  for (int attempt = 1; attempt <= kLinkTopicAttempts; ++attempt) {
    try {
      link.SetLinkTopic(kProgManLinkTopic);
      break;
    } catch (const platform::SetupError&) {
      forms::DoEvents();
    }
  }
  link.SetLinkMode(kManualLink);
  for (int i = 0; i < 10; ++i) forms::DoEvents();
  link.SetLinkTimeout(kLinkTimeoutTenths);
}

// One conversation with Program Manager: the action logged, its commands sent, the
// conversation closed.
void ProgManExecute(session::Session& session, forms::Form* window, const std::string& group,
                    const std::string& command_line, const std::string& title, ProgManKind kind) {
  std::vector<std::string> commands;
  if (kind == ProgManKind::kItem) {
    commands = {Checked(platform::ReplaceItemCommand(title), "The icon title '" + title + "'"),
                Checked(platform::AddItemCommand(command_line, title),
                        "The command line '" + command_line + "'")};
  } else {
    commands = {Checked(platform::CreateGroupCommand(group), "The group name '" + group + "'"),
                Checked(platform::ShowGroupCommand(group), "The group name '" + group + "'")};
  }
  session::SetBusyPointer(session, forms::kHourglassPointer);
  forms::Control& link = window->control(kDdeLabel);
  OpenProgramManagerLink(link);
  if (kind == ProgManKind::kItem) {
    session::NewLogAction(session, session::kProgManItem, session::ActionData(group, title));
  } else {
    session::NewLogAction(session, session::kProgManGroup, session::ActionData(group));
  }
  // Program Manager refuses to replace an item that is not there: no news.
  for (const std::string& command : commands) SendIgnoringFailure(link, command);
  link.SetLinkMode(0);
  link.SetLinkTopic("");
  session::SetBusyPointer(session, forms::kDefaultPointer);
  session::CommitLogAction(session);
}

bool ActivateWindowTitled(const std::string& title) {
  HWND window = FindWindowA(nullptr, title.c_str());
  if (!window) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  return SetForegroundWindow(window) != FALSE;
}

}  // namespace

void CreateProgramGroup(session::Session& session, GroupsState& state, forms::Form* window,
                        const std::string& name, const std::string& group_file) {
  if (text::HasNewShell()) {
    CreateShellFolder(session, state, name);
  } else {
    ProgManCreateGroup(session, state, window, name, group_file);
  }
}

void CreateProgramIcon(session::Session& session, GroupsState& state, forms::Form* window,
                       const std::string& target, const std::string& arguments,
                       const std::string& title) {
  if (text::HasNewShell()) {
    CreateShellLink(session, state, target, arguments, title);
  } else {
    // The blank stays when there are no arguments.
    ProgManCreateItem(session, state, window, text::ShortPathOf(target) + " " + arguments, title);
  }
}

void CreateShellFolder(session::Session& session, GroupsState& state, std::string name) {
  text::QuotesToApostrophes(name);
  state.current_program_group = name;
  if (name.empty()) return;
  session::NewLogAction(session, session::kShellFolder, session::ActionData(name));
  while (platform::Toolkit().fCreateShellFolder(name) == 0) {
    int answer =
        session::ShowLoggedMessage(session, session::LoadMessage(kCannotMakeGroup, {{"|1", name}}),
                                   MB_RETRYCANCEL | MB_ICONEXCLAMATION, session.setup_title);
    // The installation cannot go on without the folder: leave, or try again.
    if (answer == IDCANCEL) session::QuitSetup(session, session.background, session::kExitUserQuit);
  }
  session::CommitLogAction(session);
}

void CreateShellLink(session::Session& session, GroupsState& state, const std::string& target,
                     const std::string& arguments, std::string link_name) {
  text::QuotesToApostrophes(link_name);
  session::NewLogAction(session, session::kShellLink,
                        session::ActionData(state.current_program_group, link_name));
  while (platform::Toolkit().fCreateShellLink(state.current_program_group, link_name, target,
                                              arguments) == 0) {
    int answer = session::ShowLoggedMessage(
        session, session::LoadMessage(kCannotMakeIcon, {{"|1", link_name}}),
        MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION, session.setup_title);
    if (answer == IDABORT) {
      session::QuitSetup(session, session.background, session::kExitAbort);
    } else if (answer == IDIGNORE) {
      session::AbortLogAction(session);
      return;
    }
  }
  session::CommitLogAction(session);
}

void ProgManCreateGroup(session::Session& session, GroupsState& state, forms::Form* window,
                        std::string name, const std::string&) {
  // The group file name is Program Manager's business: it chooses its own.
  text::QuotesToApostrophes(name);
  state.current_program_group = name;
  ProgManExecute(session, window, name, "", "", ProgManKind::kGroup);
}

void ProgManCreateItem(session::Session& session, GroupsState& state, forms::Form* window,
                       const std::string& command_line, std::string title) {
  text::QuotesToApostrophes(title);
  ProgManExecute(session, window, state.current_program_group, command_line, title,
                 ProgManKind::kItem);
}

void CreateCommonGroup(session::Session& session, GroupsState& state,
                       platform::HelperLibrary& helper, std::string name) {
  text::QuotesToApostrophes(name);
  state.current_program_group = name;
  session::NewLogAction(session, session::kProgManGroup, session::ActionData(name));
  std::string buffer = name;
  helper.ProgManDDE(3, buffer, static_cast<std::int32_t>(name.size()) + 1);
  session::CommitLogAction(session);
}

void CreateCommonItem(session::Session& session, GroupsState& state,
                      platform::HelperLibrary& helper, const std::string& target,
                      std::string title) {
  text::QuotesToApostrophes(title);
  // The helper library's item text: the program's path and the title as two quoted arguments.
  std::string item = target + "\",\"" + title;
  if (!platform::IsProgManArgument(target)) RefuseDoubleQuote("The program path '" + target + "'");
  session::NewLogAction(session, session::kProgManItem,
                        session::ActionData(state.current_program_group, title));
  helper.ProgManDDE(5, item, static_cast<std::int32_t>(item.size()) + 1);
  session::CommitLogAction(session);
}

void ActivateProgramManager(session::Session&) {
  if (!ActivateWindowTitled(session::LoadMessage(kProgramManagerTitle)))
    ActivateWindowTitled(kProgramManagerWindow);
}

}  // namespace groups
