#include "removal/progman_steps.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "installer/platform/dde_conversation.h"
#include "installer/platform/progman_commands.h"
#include "removal/removal_texts.h"

namespace removal {
namespace {

using platform::DdeAnswer;
using platform::kProgManAnswerMilliseconds;
using platform::kProgManService;

DdeAnswer Ask(const std::string& item) {
  return platform::RequestInOwnConversation(kProgManService, kProgManService, item,
                                            kProgManAnswerMilliseconds);
}

bool Execute(platform::DdeConversation& conversation, const std::optional<std::string>& command) {
  return command && conversation.Execute(*command, kProgManAnswerMilliseconds);
}

// The folders or links a shell of Start-menu folders made for it are all gone (the steps
// before this one removed them): on such a shell it is gone with them.
bool ShellPathsGone(const UndoStep& step) {
  return !step.shell_paths.empty() &&
         std::none_of(step.shell_paths.begin(), step.shell_paths.end(),
                      [](const std::string& path) {
                        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
                      });
}

// Without a server nothing can be deleted but what its folders or links were: a second run,
// with Program Manager running, may do better.
std::optional<Leftover> NoServer(const UndoStep& step) {
  if (ShellPathsGone(step)) return std::nullopt;
  return Leftover{TextOf(TextId::kReasonProgManNoAnswer)};
}

}  // namespace

std::optional<Leftover> DeleteProgManItem(const UndoStep& step) {
  platform::DdeConversation conversation(kProgManService, kProgManService);
  if (!conversation.connected()) return NoServer(step);
  // DeleteItem acts on the group ShowGroup made current: it is sent only when that worked.
  if (Execute(conversation, platform::ShowGroupCommand(step.image.path)))
    Execute(conversation, platform::DeleteItemCommand(step.image.value_name));
  return std::nullopt;
}

std::optional<Leftover> DeleteProgManGroup(const UndoStep& step) {
  const std::string& group = step.image.path;
  DdeAnswer groups = Ask(platform::kProgManGroupsItem);
  if (!groups.connected) return NoServer(step);
  if (groups.text && !platform::GroupListHolds(*groups.text, group)) return std::nullopt;
  DdeAnswer contents = Ask(group);
  if (!contents.text) {
    if (ShellPathsGone(step)) return std::nullopt;
    return Leftover{TextOf(TextId::kReasonProgManContentsNotTold), true};
  }
  if (!platform::GroupItemLines(*contents.text).empty())
    return Leftover{TextOf(TextId::kReasonProgManGroupNotEmpty), true};
  platform::DdeConversation conversation(kProgManService, kProgManService);
  if (Execute(conversation, platform::DeleteGroupCommand(group))) return std::nullopt;
  return Leftover{TextOf(TextId::kReasonProgManGroupNotDeleted)};
}

}  // namespace removal
