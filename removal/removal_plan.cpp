#include "removal/removal_plan.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "installer/text/path_text.h"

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

UndoStep PutBack(const BeforeImage& image) {
  UndoStep step = Step(StepKind::kPutBack, image.path);
  step.image = image;
  return step;
}

bool SameSubject(const BeforeImage& a, const BeforeImage& b) {
  return a.kind == b.kind && a.path == b.path && a.value_name == b.value_name;
}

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

// A writer puts the copies of an action's files into the backup folder of a log it logged into,
// under the action's id: a backup named anywhere else is not one it took.
bool IsOwnBackup(const platform::InstallLogContents& log, std::uint32_t action_id,
                 const std::string& backup) {
  return std::any_of(
      log.records.begin(), log.records.end(), [&](const platform::LogRecord& record) {
        return record.kind == platform::LogRecordKind::kEnable && !record.fields.empty() &&
               text::SameIgnoringCase(
                   platform::BackupFileName(platform::BackupFolderOf(record.fields[0]), action_id),
                   backup);
      });
}

bool HasForeignBackup(const platform::InstallLogContents& log, std::uint32_t action_id,
                      const BeforeImage& image) {
  return image.kind == BeforeKind::kFile && !image.backup.empty() &&
         !IsOwnBackup(log, action_id, image.backup);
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

// What the log says of the file behind a registration: how its copy found it, and its count.
struct RegisteredFile {
  bool system_file = false;
  bool existed_before = false;
  std::string count_name;  // a shared file's count; empty for any other file
};

// The copy of the file at the path, the latest one when it was copied more than once; nothing
// when the log has none (a component registered where it already was).
std::optional<RegisteredFile> CopyOf(const platform::InstallLogContents& log,
                                     const std::string& path) {
  std::optional<RegisteredFile> found;
  for (const LogAction& action : log.actions) {
    if (!IsFileCopy(action) || action.state == LogActionState::kAborted ||
        !text::SameIgnoringCase(platform::FileActionPath(action.data), path))
      continue;
    RegisteredFile file;
    file.system_file = IsKey(action, "SystemFile");
    bool shared = IsKey(action, "SharedFile");
    if (shared) file.count_name = path;
    for (const std::vector<std::string>& fields : action.before) {
      std::optional<BeforeImage> image = platform::DecodeBeforeImage(fields);
      if (!image) continue;
      if (image->kind == BeforeKind::kFile) file.existed_before = image->existed;
      if (shared && image->kind == BeforeKind::kValue) file.count_name = image->value_name;
    }
    found = file;
  }
  return found;
}

StepKind UnregisterKind(const LogAction& action) {
  return IsKey(action, "DllSelfRegister") ? StepKind::kUnregisterDll : StepKind::kUnregisterExe;
}

// An uninstall unregisters only a component that goes with it: not one whose file stays (a
// system file, or one that was there before), and a shared one only once no other program
// counts on it. A rollback takes every registration back.
std::vector<UndoStep> RegistrationSteps(const platform::InstallLogContents& log,
                                        const LogAction& action, RemovalMode mode) {
  std::string path = platform::FileActionPath(action.data);
  if (IsKey(action, "RemoteRegister")) {
    return {Step(StepKind::kCannotUndo, path, Reason::kNotUndoneKind)};
  }
  UndoStep step = Step(UnregisterKind(action), path);
  if (mode == RemovalMode::kRollback) return {step};
  std::optional<RegisteredFile> file = CopyOf(log, path);
  if (file && (file->system_file || file->existed_before)) return {};
  if (file) step.value_name = file->count_name;
  return {step};
}

// A rollback that puts back a component the installation replaced registers it again: taking
// back the new one's registration took the old one's too.
std::optional<UndoStep> RegistrationAgain(const platform::InstallLogContents& log,
                                          const LogAction& copy,
                                          const std::vector<BeforeImage>& images) {
  if (!IsFileCopy(copy)) return std::nullopt;
  std::string path = platform::FileActionPath(copy.data);
  bool put_back = std::any_of(images.begin(), images.end(), [&](const BeforeImage& image) {
    return image.kind == BeforeKind::kFile && image.existed &&
           !HasForeignBackup(log, copy.id, image);
  });
  if (!put_back) return std::nullopt;
  for (const LogAction& action : log.actions) {
    if (action.id <= copy.id || !MayHaveChanged(action) ||
        !text::SameIgnoringCase(platform::FileActionPath(action.data), path))
      continue;
    if (IsKey(action, "DllSelfRegister")) return Step(StepKind::kRegisterDll, path);
    if (IsKey(action, "ExeSelfRegister")) return Step(StepKind::kRegisterExe, path);
  }
  return std::nullopt;
}

bool IsProgramManager(const LogAction& action) {
  return IsKey(action, "ProgManGroup") || IsKey(action, "ProgManItem");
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

std::vector<UndoStep> RollbackSteps(const platform::InstallLogContents& log,
                                    const LogAction& action,
                                    const std::vector<BeforeImage>& images) {
  std::vector<UndoStep> steps;
  // Newest first within the action too: a key's deepest level, a shared file's count before
  // the file.
  for (auto image = images.rbegin(); image != images.rend(); ++image) {
    if (HasForeignBackup(log, action.id, *image)) {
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
    step.value_name = step.path;
    for (const BeforeImage& image : images) {
      if (image.kind == BeforeKind::kFile) step.existed_before = image.existed;
      if (image.kind == BeforeKind::kValue) step.value_name = image.value_name;
    }
    return {step};
  }
  // Only what the installation made goes; what was there before stays as it is now.
  std::vector<UndoStep> steps;
  for (auto image = images.rbegin(); image != images.rend(); ++image) {
    if (!image->existed) steps.push_back(PutBack(*image));
  }
  return steps;
}

}  // namespace

std::vector<ActionUndo> PlanRemoval(const platform::InstallLogContents& log, RemovalMode mode) {
  std::vector<ActionUndo> plan;
  for (auto action = log.actions.rbegin(); action != log.actions.rend(); ++action) {
    if (action->undone) continue;
    // An uninstall removes what was installed: actions that were not carried out are no part
    // of it. A rollback also looks at aborted actions, which may have left something behind.
    if (mode == RemovalMode::kUninstall && action->state == LogActionState::kAborted) continue;
    ActionUndo undo{action->id, action->key, action->data, {}};
    if (IsRegistration(*action)) {
      if (MayHaveChanged(*action)) undo.steps = RegistrationSteps(log, *action, mode);
    } else if (IsProgramManager(*action)) {
      if (MayHaveChanged(*action)) {
        undo.steps = {Step(StepKind::kCannotUndo, action->data, Reason::kNotUndoneKind)};
      }
    } else if (std::optional<std::vector<BeforeImage>> images = ImagesOf(*action); !images) {
      undo.steps = {Step(StepKind::kCannotUndo, action->data, Reason::kUnreadableImage)};
    } else if (images->empty()) {
      undo.steps = StepsWithoutImages(*action);
    } else if (mode == RemovalMode::kRollback) {
      undo.steps = RollbackSteps(log, *action, *images);
      if (std::optional<UndoStep> again = RegistrationAgain(log, *action, *images))
        undo.steps.push_back(std::move(*again));
    } else {
      undo.steps = UninstallSteps(*action, *images);
    }
    plan.push_back(std::move(undo));
  }
  return plan;
}

std::vector<std::string> BackupsOf(const platform::InstallLogContents& log) {
  std::vector<std::string> backups;
  for (const LogAction& action : log.actions) {
    for (const std::vector<std::string>& fields : action.before) {
      std::optional<BeforeImage> image = platform::DecodeBeforeImage(fields);
      if (!image || image->backup.empty() || !IsOwnBackup(log, action.id, image->backup)) continue;
      if (std::find(backups.begin(), backups.end(), image->backup) == backups.end()) {
        backups.push_back(image->backup);
      }
    }
  }
  return backups;
}

}  // namespace removal
