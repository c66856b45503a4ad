#pragma once
// What the removal program does with a parsed install log, with no Windows dependency: for
// each action still to undo, newest first, the steps that undo it. Rollback puts back every
// before-image; uninstall removes only what the installation made and lowers shared counts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/platform/before_image.h"
#include "installer/platform/install_log_format.h"

namespace removal {

enum class RemovalMode { kRollback, kUninstall };

enum class StepKind {
  kUnregisterDll,         // path: DllUnregisterServer (while the value_name count is 1 or less)
  kUnregisterExe,         // path: run with " /UNREGSERVER" (the same)
  kUnregisterRemote,      // path: the registration file, whose server the tool unregisters
  kRegisterDll,           // path: DllRegisterServer, for a DLL that a rollback put back
  kRegisterExe,           // path: run with " /REGSERVER", the same for a program
  kPutBack,               // image: make the thing as the image says it was
  kLowerSharedCount,      // path, value name; the file may go at 0 unless kept_before
  kRemoveEmptyDirectory,  // path, for a directory made by an action with no before-image
  // image: a Program Manager item or group the installation made, deleted through the server
  // (a group only once the server says it is empty); path: its name for a person.
  kDeleteProgManItem,
  kDeleteProgManGroup,
  // path: a profile file the installation made, deleted once no section of it holds an entry
  // (the entries of its actions are undone before it).
  kRemoveMadeProfileFile,
  kCannotUndo,  // path: the reason says why it is left
};

enum class Reason {
  kNone,
  kNoBeforeImage,             // the log does not say what was there before
  kUnreadableImage,           // a before-image that cannot be read
  kRemoteNotRegisteredAgain,  // a remote server put back, whose earlier details are not known
  kSystemFile,                // an uninstall leaves the system files it brought to other programs
  kForeignBackup,             // the copy an image names is not one the log's writer can have taken
  kProgManNotTold,            // no server said whether the group or item was there before
  kProgManReplaced,           // an item that was there before, which the server keeps no copy of
};

struct UndoStep {
  StepKind kind = StepKind::kCannotUndo;
  std::string path;
  // kLowerSharedCount: the count; kUnregister...: the count of a shared file, which is not
  // unregistered while other programs use it (a count above 1); empty for any other file.
  std::string value_name;
  bool existed_before = false;  // kLowerSharedCount: the file was there before the installation
  platform::BeforeImage image;  // kPutBack
  // What the installation left, as its INSTALLED record says: for kPutBack of a value or a
  // profile entry, what it wrote (an uninstall puts it back only while it still holds that); for
  // kUnregister..., the file it registered (nothing else is loaded or started).
  std::optional<platform::BeforeImage> installed;
  // kLowerSharedCount: the count an earlier run set, or was about to set (its COUNT record).
  std::optional<std::uint32_t> count_set;
  // kDeleteProgMan...: the folders or links of the action's other images, which a shell of
  // Start-menu folders made for the group or item; once none is there, neither is it.
  std::vector<std::string> shell_paths;
  Reason reason = Reason::kNone;
};

struct ActionUndo {
  std::uint32_t id = 0;
  std::string key;
  std::string data;
  std::vector<UndoStep> steps;
};

// A step that takes back a component's registration (kUnregister...).
bool IsUnregistration(const UndoStep& step);

std::vector<ActionUndo> PlanRemoval(const platform::InstallLogContents& log, RemovalMode mode);

// The backup copies that the log's before-images name, once each, in file order: only those
// that lie where the log's writer puts them (platform::BackupFileName in the folder of a log it
// logged into, named after the image's action); no other file is ever put back or deleted as
// a backup.
std::vector<std::string> BackupsOf(const platform::InstallLogContents& log);

}  // namespace removal
