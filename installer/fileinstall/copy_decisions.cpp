#include "installer/fileinstall/copy_decisions.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "installer/registration/registration.h"
#include "installer/text/path_text.h"

namespace fileinstall {
namespace {

constexpr int kWriteProtectedText = 432;
constexpr int kFileInUseText = 433;
constexpr int kOutOfSpaceText = 434;
constexpr int kAccessViolationText = 435;
constexpr int kSharingViolationText = 436;
constexpr int kOutOfMemoryText = 437;
constexpr int kCannotCreateTemporaryText = 438;
constexpr int kCannotDeleteDestinationText = 439;
constexpr int kCannotRenameTemporaryText = 440;
constexpr int kCannotReadSourceText = 441;
constexpr int kCannotReadDestinationText = 442;
constexpr int kInternalCopyErrorText = 443;

// The values of DRIVE_FIXED and DRIVE_REMOTE, as the Windows function GetDriveType returns them.
constexpr int kFixedDisk = 3;
constexpr int kNetworkDrive = 4;

// The message of the first listed bit that the result has; 0 when it has none of them.
int FirstMatchingMessage(std::uint32_t result,
                         std::initializer_list<std::pair<std::uint32_t, int>> bits) {
  for (const auto& [bit, message] : bits)
    if (result & bit) return message;
  return 0;
}

}  // namespace

bool IsUpToDate(const std::optional<setupinfo::VersionRecord>& source_version,
                const std::optional<setupinfo::VersionRecord>& destination_version,
                const std::optional<setupinfo::LineDate>& destination_date,
                const setupinfo::LineDate& line_date) {
  // Equal versions count as up to date. A source without a version does not, so the file is
  // replaced whatever its date.
  if (destination_version)
    return source_version && !setupinfo::IsStrictlyNewer(*source_version, *destination_version);
  if (source_version) return false;
  // The line names a day; the destination changed on that day or later.
  return destination_date && line_date <= *destination_date;
}

bool IsSourceOlderThanDestination(
    const std::optional<setupinfo::VersionRecord>& source_version,
    const std::optional<setupinfo::VersionRecord>& destination_version) {
  // Differs from IsUpToDate at both edges: equal versions give false here, and a source without a
  // version counts as older.
  return destination_version &&
         (!source_version || setupinfo::IsStrictlyNewer(*destination_version, *source_version));
}

InstallResultMeaning MeaningOfInstallResult(std::uint32_t result, bool forced) {
  if (result == 0) return {InstallOutcome::kInstalled};
  if (result & kSourceOlder) return {InstallOutcome::kSourceOlder};
  // Tested before the faults: 0x48 (language and write protection) asks for a forced install
  // first, and only if the forced attempt returns it again does message 432 come up.
  if (!forced && (result & (kDifferentLanguage | kDifferentCodePage | kDifferentType)))
    return {InstallOutcome::kForceInstall};
  if (int message = FirstMatchingMessage(result, {{kWriteProtected, kWriteProtectedText},
                                                  {kFileInUse, kFileInUseText},
                                                  {kOutOfSpace, kOutOfSpaceText},
                                                  {kAccessViolation, kAccessViolationText},
                                                  {kSharingViolation, kSharingViolationText},
                                                  {kOutOfMemory, kOutOfMemoryText}}))
    return {InstallOutcome::kAskUser, message};
  // Bits in none of the lists end here with message 0, for example 0x1 alone, or 0x8 after a
  // forced install.
  return {InstallOutcome::kReport,
          FirstMatchingMessage(result, {{kCannotCreateTemporary, kCannotCreateTemporaryText},
                                        {kCannotDeleteDestination, kCannotDeleteDestinationText},
                                        {kCannotRenameTemporary, kCannotRenameTemporaryText},
                                        {kCannotReadSource, kCannotReadSourceText},
                                        {kCannotReadDestination, kCannotReadDestinationText},
                                        {kInternalCopyError, kInternalCopyErrorText}})};
}

SourcePrompt SourcePromptFor(int drive_type) {
  if (drive_type == kFixedDisk) return SourcePrompt::kNone;
  if (drive_type == kNetworkDrive) return SourcePrompt::kCheckConnection;
  return SourcePrompt::kInsertDisk;
}

std::string RegisterKindFor(const std::string& register_text,
                            const std::string& destination_directory) {
  // Returns the constant's spelling, not the caller's, so letter case no longer varies afterwards.
  for (const char* kind : {registration::kDllSelfRegister, registration::kExeSelfRegister,
                           registration::kRemoteServer})
    if (text::SameIgnoringCase(register_text, kind)) return kind;
  // Only a backslash marks a directory. The destination directory is joined as it stands, so it
  // must already end with one.
  if (register_text.find('\\') != std::string::npos) return register_text;
  return destination_directory + register_text;
}

double CopiedFraction(std::int32_t copied, std::int32_t total) {
  // Comes first so that a total of 0 gives 0 rather than a full bar, and never reaches the
  // division.
  if (total <= 0 || copied <= 0) return 0;
  if (copied >= total) return 1;
  return static_cast<double>(copied) / total;
}

int ProgressPercentage(double fraction, bool exact) {
  // Written so that a fraction that is not a number lands on 0.
  double clamped = fraction > 0 ? (fraction < 1 ? fraction : 1) : 0;
  // 0.125 gives 12.5, shown as 13. The limits below test the rounded number, so 0.996 becomes 100
  // and then shows as 99 unless exact.
  int percentage = static_cast<int>(std::floor(100 * clamped + 0.5));
  if (!exact && percentage == 0) return 1;
  if (!exact && percentage == 100) return 99;
  return percentage;
}

std::string ProgressText(double fraction, bool exact) {
  return std::to_string(ProgressPercentage(fraction, exact)) + "%";
}

double ProgressBarWidth(double picture_width, double fraction) {
  // Written so that a fraction that is not a number draws no bar.
  if (!(fraction > 0)) return 0;
  return picture_width * std::min(fraction, 1.0);
}

}  // namespace fileinstall
