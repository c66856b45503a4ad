#pragma once
// The copy engine's decisions as plain values: whether the file on disk is already up to
// date, what a result of the version installer calls for, which text asks for a source disk,
// the register kind of an installed file, and how far the progress bar has come.

#include <cstdint>
#include <optional>
#include <string>

#include "installer/setupinfo/file_line.h"
#include "installer/setupinfo/version_record.h"

namespace fileinstall {

// True when the file on disk need not be replaced. The source version is empty when neither
// the file line nor the source file gives one; the destination version is empty when the
// file on disk has none (or is not there); the destination date is the local calendar date of
// the destination's last change, empty when the destination does not exist. A file with a
// version is judged by versions alone: the source must be strictly newer. Without versions on
// either side a destination dated on or after the line's date is up to date.
bool IsUpToDate(const std::optional<setupinfo::VersionRecord>& source_version,
                const std::optional<setupinfo::VersionRecord>& destination_version,
                const std::optional<setupinfo::LineDate>& destination_date,
                const setupinfo::LineDate& line_date);

// The version installer's own verdict on the file on disk, which it gives from the version
// resources alone (a version in the file line plays no part): the source is older when the
// file on disk has a version and the source has none or a lower one.
bool IsSourceOlderThanDestination(
    const std::optional<setupinfo::VersionRecord>& source_version,
    const std::optional<setupinfo::VersionRecord>& destination_version);

// Result bits of the version installer (VerInstallFileA), as Windows defines them.
inline constexpr std::uint32_t kTemporaryCopyLeft = 0x1;
inline constexpr std::uint32_t kSourceOlder = 0x4;
inline constexpr std::uint32_t kDifferentLanguage = 0x8;
inline constexpr std::uint32_t kDifferentCodePage = 0x10;
inline constexpr std::uint32_t kDifferentType = 0x20;
inline constexpr std::uint32_t kWriteProtected = 0x40;
inline constexpr std::uint32_t kFileInUse = 0x80;
inline constexpr std::uint32_t kOutOfSpace = 0x100;
inline constexpr std::uint32_t kAccessViolation = 0x200;
inline constexpr std::uint32_t kSharingViolation = 0x400;
inline constexpr std::uint32_t kCannotCreateTemporary = 0x800;
inline constexpr std::uint32_t kCannotDeleteDestination = 0x1000;
inline constexpr std::uint32_t kCannotRenameTemporary = 0x2000;
inline constexpr std::uint32_t kOutOfMemory = 0x8000;
inline constexpr std::uint32_t kCannotReadSource = 0x10000;
inline constexpr std::uint32_t kCannotReadDestination = 0x20000;
inline constexpr std::uint32_t kInternalCopyError = 0x40000;
// The install flag that makes the version installer replace a file of another language,
// code page or type.
inline constexpr std::uint32_t kForceInstall = 0x1;

enum class InstallOutcome {
  kInstalled,     // in place under the name handed over
  kSourceOlder,   // the file on disk is newer: counts as up to date
  kForceInstall,  // another language, code page or type: install again, forced
  kAskUser,       // a fault the user may cure: Abort, Retry or Ignore
  kReport,        // the file cannot be installed: say why and skip it
};

struct InstallResultMeaning {
  InstallOutcome outcome;
  // The message that names the fault (432 to 437 to ask, 438 to 443 to report); 0 when a
  // report has no reason to name.
  int message = 0;
};

// What a result of the version installer calls for; the first bit that matches, in the order
// of the outcomes above, decides. A forced install that still meets another language, code
// page or type is reported, so that the engine cannot force without end.
InstallResultMeaning MeaningOfInstallResult(std::uint32_t result, bool forced);

// The text that asks for the source when its file cannot be found, by the source drive's
// Windows drive type (4 also for a network path).
enum class SourcePrompt {
  kNone,             // a fixed disk: nothing to insert; a missing file is reported later
  kInsertDisk,       // removable media, CD-ROMs and drives of unknown kind
  kCheckConnection,  // network drives
};
SourcePrompt SourcePromptFor(int drive_type);

// The register kind of an installed file's registration entry: the self-registration and
// remote-server kinds whatever their letter case, else the registry file that the text names,
// in the destination directory when the text holds no directory.
std::string RegisterKindFor(const std::string& register_text,
                            const std::string& destination_directory);

// The part of the copying done: copied over total, kept within 0 and 1 (more copied than the
// disk-space phase counted shows a full bar); 0 when nothing was counted.
double CopiedFraction(std::int32_t copied, std::int32_t total);

// The percentage the bar shows: 100 x fraction, rounded half up, within 0 and 100. Unless
// exact, 0 shows as 1 and 100 as 99, so that the bar shows neither while files are copied.
int ProgressPercentage(double fraction, bool exact);
// The text in the middle of the bar: that percentage and "%".
std::string ProgressText(double fraction, bool exact);
// How far the dark-blue bar reaches from the left of a picture of this width: none at 0 or
// below, the whole width at 1 or more.
double ProgressBarWidth(double picture_width, double fraction);

}  // namespace fileinstall
