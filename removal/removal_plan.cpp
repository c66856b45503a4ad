#include "removal/removal_plan.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "installer/text/path_text.h"
#include "removal/removal_texts.h"

namespace removal {
namespace {

using platform::BeforeImage;
using platform::BeforeKind;
using platform::LogAction;
using platform::LogActionState;

bool IsKey(const LogAction& action, std::string_view key) {
  return text::SameIgnoringCase(action.key, key);
}

UndoStep Step(StepKind kind, std::string path, Reason reason = Reason::kNone) {
  UndoStep step;
  step.kind = kind;
  step.path = std::move(path);
  step.reason = reason;
  return step;
}

// A profile entry is named for a person by its file, section and key.
UndoStep PutBack(const BeforeImage& image) {
  UndoStep step =
      Step(StepKind::kPutBack,
           image.kind == BeforeKind::kProfileEntry
               ? TextOf(TextId::kProfileEntryName,
                        {{"|1", image.path}, {"|2", image.section}, {"|3", image.value_name}})
               : image.path);
  step.image = image;
  return step;
}

using platform::SameSubject;

// The decoded images, or nothing when one of them cannot be read. A later image of the same
// thing (a backup taken once a held file was free) replaces the earlier one in its place.
std::optional<std::vector<BeforeImage>> ImagesOf(const LogAction& action) {
  std::vector<BeforeImage> images;
  for (const std::vector<std::string>& fields : action.before) {
    std::optional<BeforeImage> image = platform::DecodeBeforeImage(fields);
    if (!image) return std::nullopt;
    auto earlier = std::find_if(images.begin(), images.end(),
                                [&](const BeforeImage& seen) { return SameSubject(seen, *image); });
    if (earlier != images.end()) {
      *earlier = std::move(*image);
    } else {
      images.push_back(std::move(*image));
    }
  }
  return images;
}

// The last INSTALLED image of the thing, when the action has one.
std::optional<BeforeImage> InstalledImageOf(const LogAction& action, const BeforeImage& subject) {
  std::optional<BeforeImage> found;
  for (const std::vector<std::string>& fields : action.installed) {
    std::optional<BeforeImage> image = platform::DecodeInstalledImage(fields);
    if (image && SameSubject(*image, subject)) found = std::move(image);
  }
  return found;
}

// The change was made, or may have been made in part.
bool MayHaveChanged(const LogAction& action) { return action.state != LogActionState::kAborted; }

bool IsRegistration(const LogAction& action) {
  return IsKey(action, "DllSelfRegister") || IsKey(action, "ExeSelfRegister") ||
         IsKey(action, "RemoteRegister");
}

bool IsFileCopy(const LogAction& action) {
  return IsKey(action, "PrivateFile") || IsKey(action, "SharedFile") || IsKey(action, "SystemFile");
}

// What a file copy's images say of the file: whether it was there before, and the name of its
// shared-file count (its path unless the count's image names another).
struct CopiedFile {
  bool system_file = false;
  bool existed_before = false;
  std::string count_name;  // a shared file's count; empty for any other file
};

CopiedFile CopiedFileOf(const LogAction& copy, const std::vector<BeforeImage>& images) {
  CopiedFile file;
  file.system_file = IsKey(copy, "SystemFile");
  bool shared = IsKey(copy, "SharedFile");
  if (shared) file.count_name = platform::FileActionPath(copy.data);
  for (const BeforeImage& image : images) {
    if (image.kind == BeforeKind::kFile) file.existed_before = image.existed;
    if (shared && image.kind == BeforeKind::kValue) file.count_name = image.value_name;
  }
  return file;
}

// The images of the action that can be read, in file order.
std::vector<BeforeImage> ReadableImagesOf(const LogAction& action) {
  std::vector<BeforeImage> images;
  for (const std::vector<std::string>& fields : action.before)
    if (std::optional<BeforeImage> image = platform::DecodeBeforeImage(fields))
      images.push_back(std::move(*image));
  return images;
}

// The profile files that the installation made: for each, the first action that found it
// absent and the plan undoes in this mode. That one, undone after all the later entries of the
// file, takes the file away once it holds nothing more.
struct MadeProfileFile {
  std::string path;
  std::uint32_t action_id;
};
std::vector<MadeProfileFile> ProfileFilesMade(const platform::InstallLogContents& log,
                                              RemovalMode mode) {
  std::vector<MadeProfileFile> made;
  for (const LogAction& action : log.actions) {
    if (!IsKey(action, "ProfileEntry") ||
        (mode == RemovalMode::kUninstall && !MayHaveChanged(action)))
      continue;
    for (const BeforeImage& image : ReadableImagesOf(action)) {
      bool known = std::any_of(made.begin(), made.end(), [&](const MadeProfileFile& file) {
        return text::SameIgnoringCase(file.path, image.path);
      });
      if (image.kind == BeforeKind::kFile && !image.existed && !known)
        made.push_back({image.path, action.id});
    }
  }
  return made;
}

// What the plan asks of the whole log, gathered in one pass over it.
class LogFacts {
 public:
  explicit LogFacts(const platform::InstallLogContents& log) {
    for (const platform::LogRecord& record : log.records)
      if (record.kind == platform::LogRecordKind::kEnable && !record.fields.empty())
        backup_folders_.push_back(platform::BackupFolderOf(record.fields[0]));
    for (const LogAction& action : log.actions) {
      if (!MayHaveChanged(action)) continue;
      std::string path = platform::FileActionPath(action.data);
      if (IsFileCopy(action)) {
        copies_.push_back({action.id, path, CopiedFileOf(action, ReadableImagesOf(action))});
      } else if (IsRegistration(action)) {
        registrations_.push_back({action.id, path, action.key});
      }
    }
  }

  // A writer puts the copies of an action's files into the backup folder of a log it logged
  // into, under the action's id: a backup named anywhere else is not one it took.
  bool IsOwnBackup(std::uint32_t action_id, const std::string& backup) const {
    return std::any_of(backup_folders_.begin(), backup_folders_.end(),
                       [&](const std::string& folder) {
                         return platform::IsBackupFileName(backup, folder, action_id);
                       });
  }

  bool HasForeignBackup(std::uint32_t action_id, const BeforeImage& image) const {
    return image.kind == BeforeKind::kFile && !image.backup.empty() &&
           !IsOwnBackup(action_id, image.backup);
  }

  // The latest copy of the file at the path; nothing when the log has none (a component
  // registered where it already was).
  const CopiedFile* CopyOf(const std::string& path) const {
    for (auto copy = copies_.rbegin(); copy != copies_.rend(); ++copy)
      if (text::SameIgnoringCase(copy->path, path)) return &copy->file;
    return nullptr;
  }

  // The key of the first registration after the action that registered the file at the
  // path; nothing when none did.
  std::optional<std::string> RegisteredAfter(std::uint32_t action_id,
                                             const std::string& path) const {
    for (const Registration& registration : registrations_)
      if (registration.id > action_id && text::SameIgnoringCase(registration.path, path))
        return registration.key;
    return std::nullopt;
  }

 private:
  struct Copy {
    std::uint32_t id;
    std::string path;
    CopiedFile file;
  };
  struct Registration {
    std::uint32_t id;
    std::string path;
    std::string key;
  };
  std::vector<std::string> backup_folders_;
  std::vector<Copy> copies_;
  std::vector<Registration> registrations_;
};

StepKind UnregisterKind(const LogAction& action) {
  if (IsKey(action, "DllSelfRegister")) return StepKind::kUnregisterDll;
  if (IsKey(action, "ExeSelfRegister")) return StepKind::kUnregisterExe;
  return StepKind::kUnregisterRemote;
}

// Registering again the file a rollback put back, as the registration of the given key did.
// A remote server cannot be: the tool needs the address it was registered with before the
// installation, and no record of this installation holds that.
UndoStep RegistrationAgainStep(std::string_view key, std::string path) {
  if (text::SameIgnoringCase(key, "DllSelfRegister")) return Step(StepKind::kRegisterDll, path);
  if (text::SameIgnoringCase(key, "ExeSelfRegister")) return Step(StepKind::kRegisterExe, path);
  return Step(StepKind::kCannotUndo, std::move(path), Reason::kRemoteNotRegisteredAgain);
}

// An uninstall unregisters only a component that goes with it: not one whose file stays (a
// system file, or one that was there before), and a shared one only once no other program
// counts on it. A rollback takes every registration back.
std::vector<UndoStep> RegistrationSteps(const LogFacts& facts, const LogAction& action,
                                        RemovalMode mode) {
  std::string path = platform::FileActionPath(action.data);
  UndoStep step = Step(UnregisterKind(action), path);
  BeforeImage registered;
  registered.kind = BeforeKind::kFile;
  registered.path = path;
  step.installed = InstalledImageOf(action, registered);
  if (mode == RemovalMode::kRollback) return {step};
  const CopiedFile* file = facts.CopyOf(path);
  if (file && (file->system_file || file->existed_before)) return {};
  if (file) step.value_name = file->count_name;
  return {step};
}

// A rollback that puts back a component the installation replaced registers it again: taking
// back the new one's registration took the old one's too.
std::optional<UndoStep> RegistrationAgain(const LogFacts& facts, const LogAction& copy,
                                          const std::vector<BeforeImage>& images) {
  if (!IsFileCopy(copy)) return std::nullopt;
  bool put_back = std::any_of(images.begin(), images.end(), [&](const BeforeImage& image) {
    return image.kind == BeforeKind::kFile && image.existed &&
           !facts.HasForeignBackup(copy.id, image);
  });
  if (!put_back) return std::nullopt;
  std::string path = platform::FileActionPath(copy.data);
  std::optional<std::string> again = facts.RegisteredAfter(copy.id, path);
  if (!again) return std::nullopt;
  return RegistrationAgainStep(*again, path);
}

// An action with no before-image (a log of an older writer, or one whose images could not be
// taken): only a directory that the action made and that is empty can safely go.
std::vector<UndoStep> StepsWithoutImages(const LogAction& action) {
  if (!MayHaveChanged(action)) return {};
  if (IsKey(action, "CreateDir")) {
    return {Step(StepKind::kRemoveEmptyDirectory, platform::SplitActionData(action.data)[0])};
  }
  return {Step(StepKind::kCannotUndo, action.data, Reason::kNoBeforeImage)};
}

bool IsProgMan(const BeforeImage& image) {
  return image.kind == BeforeKind::kProgManGroup || image.kind == BeforeKind::kProgManItem;
}

// A Program Manager group or item, after the action's folder and link images (which come after
// it in the action, and so are undone before it): one the installation made is deleted through
// the server. One that was there before stays: the server keeps no copy to put back, and on a
// shell of Start-menu folders the link images put it back. One that no server told of stays
// too, and is told where no folder or link image stands for it.
std::optional<UndoStep> ProgManStep(const BeforeImage& image,
                                    const std::vector<BeforeImage>& images, RemovalMode mode) {
  std::vector<std::string> shell_paths;
  for (const BeforeImage& other : images)
    if (!IsProgMan(other)) shell_paths.push_back(other.path);
  const bool group = image.kind == BeforeKind::kProgManGroup;
  std::string name =
      group ? TextOf(TextId::kProgManGroupName, {{"|1", image.path}})
            : TextOf(TextId::kProgManItemName, {{"|1", image.path}, {"|2", image.value_name}});
  if (!image.existed && !image.unknown) {
    UndoStep step =
        Step(group ? StepKind::kDeleteProgManGroup : StepKind::kDeleteProgManItem, std::move(name));
    step.image = image;
    step.shell_paths = std::move(shell_paths);
    return step;
  }
  if (!shell_paths.empty()) return std::nullopt;
  if (image.unknown) return Step(StepKind::kCannotUndo, std::move(name), Reason::kProgManNotTold);
  // An uninstall leaves what was there before as it is now.
  if (group || mode == RemovalMode::kUninstall) return std::nullopt;
  return Step(StepKind::kCannotUndo, std::move(name), Reason::kProgManReplaced);
}

// A profile entry goes back to what it was (at an uninstall only while it still holds what the
// installation wrote; one the installation made goes), and the file it is in goes once it is
// empty when this action made it.
std::vector<UndoStep> ProfileEntrySteps(const LogAction& action,
                                        const std::vector<BeforeImage>& images, RemovalMode mode,
                                        const std::vector<MadeProfileFile>& made_files) {
  std::vector<UndoStep> steps;
  for (auto image = images.rbegin(); image != images.rend(); ++image) {
    if (image->kind == BeforeKind::kProfileEntry) {
      UndoStep step = PutBack(*image);
      if (mode == RemovalMode::kUninstall) step.installed = InstalledImageOf(action, *image);
      if (mode == RemovalMode::kRollback || !image->existed || step.installed)
        steps.push_back(std::move(step));
    } else if (image->kind == BeforeKind::kFile && !image->existed &&
               std::any_of(made_files.begin(), made_files.end(), [&](const MadeProfileFile& file) {
                 return file.action_id == action.id &&
                        text::SameIgnoringCase(file.path, image->path);
               })) {
      steps.push_back(Step(StepKind::kRemoveMadeProfileFile, image->path));
    }
  }
  return steps;
}

std::vector<UndoStep> RollbackSteps(const LogFacts& facts, const LogAction& action,
                                    const std::vector<BeforeImage>& images) {
  std::vector<UndoStep> steps;
  // Newest first within the action too: a key's deepest level, a shared file's count before
  // the file.
  for (auto image = images.rbegin(); image != images.rend(); ++image) {
    if (IsProgMan(*image)) {
      if (std::optional<UndoStep> step = ProgManStep(*image, images, RemovalMode::kRollback))
        steps.push_back(std::move(*step));
    } else if (facts.HasForeignBackup(action.id, *image)) {
      steps.push_back(Step(StepKind::kCannotUndo, image->path, Reason::kForeignBackup));
    } else {
      steps.push_back(PutBack(*image));
    }
  }
  return steps;
}

std::vector<UndoStep> UninstallSteps(const LogAction& action,
                                     const std::vector<BeforeImage>& images) {
  if (IsKey(action, "SystemFile")) {
    // It stays; one that was there before the installation is no news, one it brought is.
    for (const BeforeImage& image : images) {
      if (image.kind == BeforeKind::kFile && !image.existed)
        return {Step(StepKind::kCannotUndo, image.path, Reason::kSystemFile)};
    }
    return {};
  }
  if (IsKey(action, "SharedFile")) {
    UndoStep step = Step(StepKind::kLowerSharedCount, platform::FileActionPath(action.data));
    CopiedFile file = CopiedFileOf(action, images);
    step.value_name = file.count_name;
    step.existed_before = file.existed_before;
    step.count_set = action.count_set;
    return {step};
  }
  // Only what the installation made goes; what was there before stays as it is now, but for
  // a value it wrote over, which is put back while it still holds what it wrote.
  std::vector<UndoStep> steps;
  for (auto image = images.rbegin(); image != images.rend(); ++image) {
    if (IsProgMan(*image)) {
      if (std::optional<UndoStep> step = ProgManStep(*image, images, RemovalMode::kUninstall))
        steps.push_back(std::move(*step));
      continue;
    }
    UndoStep step = PutBack(*image);
    if (image->kind == BeforeKind::kValue) step.installed = InstalledImageOf(action, *image);
    if (!image->existed || step.installed) steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace

bool IsUnregistration(const UndoStep& step) {
  return step.kind == StepKind::kUnregisterDll || step.kind == StepKind::kUnregisterExe ||
         step.kind == StepKind::kUnregisterRemote;
}

std::vector<ActionUndo> PlanRemoval(const platform::InstallLogContents& log, RemovalMode mode) {
  const LogFacts facts(log);
  const std::vector<MadeProfileFile> made_profile_files = ProfileFilesMade(log, mode);
  std::vector<ActionUndo> plan;
  for (auto action = log.actions.rbegin(); action != log.actions.rend(); ++action) {
    if (action->undone) continue;
    // An uninstall removes what was installed: actions that were not carried out are no part
    // of it. A rollback also looks at aborted actions, which may have left something behind.
    if (mode == RemovalMode::kUninstall && action->state == LogActionState::kAborted) continue;
    // The installation deleted its temporary files itself: an uninstall finds nothing of
    // theirs, and whatever has such a name by then is somebody else's.
    if (mode == RemovalMode::kUninstall && IsKey(*action, "TemporaryFile")) continue;
    ActionUndo undo{action->id, action->key, action->data, {}};
    if (IsRegistration(*action)) {
      if (MayHaveChanged(*action)) undo.steps = RegistrationSteps(facts, *action, mode);
    } else if (std::optional<std::vector<BeforeImage>> images = ImagesOf(*action); !images) {
      undo.steps = {Step(StepKind::kCannotUndo, action->data, Reason::kUnreadableImage)};
    } else if (images->empty()) {
      undo.steps = StepsWithoutImages(*action);
    } else if (IsKey(*action, "ProfileEntry")) {
      undo.steps = ProfileEntrySteps(*action, *images, mode, made_profile_files);
    } else if (mode == RemovalMode::kRollback) {
      undo.steps = RollbackSteps(facts, *action, *images);
      if (std::optional<UndoStep> again = RegistrationAgain(facts, *action, *images))
        undo.steps.push_back(std::move(*again));
    } else {
      undo.steps = UninstallSteps(*action, *images);
    }
    plan.push_back(std::move(undo));
  }
  return plan;
}

std::vector<std::string> BackupsOf(const platform::InstallLogContents& log) {
  const LogFacts facts(log);
  std::vector<std::string> backups;
  for (const LogAction& action : log.actions) {
    for (const std::vector<std::string>& fields : action.before) {
      std::optional<BeforeImage> image = platform::DecodeBeforeImage(fields);
      if (!image || image->backup.empty() || !facts.IsOwnBackup(action.id, image->backup)) continue;
      if (std::find(backups.begin(), backups.end(), image->backup) == backups.end()) {
        backups.push_back(image->backup);
      }
    }
  }
  return backups;
}

}  // namespace removal
