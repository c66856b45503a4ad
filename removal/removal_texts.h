/*
 * Callers pick a text by its id and get it back from one function as a finished string. The steps
 * that undo an installation return such strings as the reason something was left, so no wording
 * sits in their own code.
 */
#pragma once
// The removal program's own texts (it does not use the installer's message table). "|1" and
// "|2" stand for the values given.

#include <string>
#include <utility>
#include <vector>

namespace removal {

// An id does not show which values its text takes: kReasonToolNotRun is given two, kReasonNoBackup
// none.
enum class TextId {
  kTitle,
  kUsage,
  kLogUnreadable,
  kNotAnInstallLog,
  kLogDamaged,
  kLogNotVouched,
  kNoEntryVouches,
  kEntryUnfinished,
  kLogChanged,
  kConfirmUninstall,
  kUnknownApplication,
  kConfirmSharedRemoval,
  kUninstallDone,
  kLeftHeading,
  kKeptHeading,
  kLeftAdvice,
  kLeftItem,
  kReasonNoBeforeImage,
  kReasonUnreadableImage,
  kReasonRemoteNotRegisteredAgain,
  kReasonNoBackup,
  kReasonBackupMissing,
  kReasonForeignBackup,
  kReasonDirectoryNotEmpty,
  kReasonKeyNotEmpty,
  kReasonUnregisterFailed,
  kReasonRegisterFailed,
  kReasonKeptWhileRegistered,
  kReasonBackupUnverified,
  kReasonValueChanged,
  kReasonNotTheRegisteredFile,
  kReasonNotTheRegisteredRemoteFile,
  kReasonToolNotRun,
  kReasonCountNotRecorded,
  kReasonLogNotWritable,
  kReasonSystemFile,
  kKeptSharedFile,
  kProfileEntryName,
  kReasonProfileFileNotEmpty,
  kReasonEntryChanged,
  kSettingsPutBackHeading,
  kProgManGroupName,
  kProgManItemName,
  kReasonProgManNotTold,
  kReasonProgManReplaced,
  kReasonProgManNoAnswer,
  kReasonProgManGroupNotEmpty,
  kReasonProgManContentsNotTold,
  kReasonProgManGroupNotDeleted,
};

// Each pair holds the marker, bar included, then its value: a DLL lacking the entry point passes
// {"|1", "no DllUnregisterServer"}.
std::string TextOf(TextId id, const std::vector<std::pair<std::string, std::string>>& values = {});

}  // namespace removal
