#include "removal/removal_texts.h"

#include <algorithm>

namespace removal {
namespace {

// The text points to a string literal, which lives as long as the program, so the table owns
// nothing.
struct Entry {
  TextId id;
  const char* text;
};

constexpr Entry kTexts[] = {
    {TextId::kTitle, "Application Removal"},
    {TextId::kUsage,
     "Usage: instremove -n <install log> [-e <level> -f] [-w <process id>] [-q]\r\n\r\n"
     "-n  the install log of the installation to remove\r\n"
     "-e <level> -f  the installation did not finish (1 failure, 2 abort after a failure, "
     "3 the user quit): put everything back as it was before it, without asking\r\n"
     "-w  wait until that process has ended first\r\n"
     "-q  remove without asking any question"},
    {TextId::kLogUnreadable, "The install log |1 cannot be read: |2\r\n\r\nNothing was removed."},
    {TextId::kNotAnInstallLog, "|1 is not an install log.\r\n\r\nNothing was removed."},
    {TextId::kLogDamaged,
     "The install log |1 is damaged, so it cannot be told what to remove:\r\n|2\r\n"
     "Nothing was removed."},
    {TextId::kLogNotVouched,
     "The install log |1 cannot be trusted: |2.\r\n\r\nNothing was removed."},
    {TextId::kNoEntryVouches,
     "no entry of this machine's list of installed programs vouches for it"},
    {TextId::kEntryUnfinished,
     "the installation that wrote it did not finish, so its entry in the list of installed "
     "programs does not vouch for it; run the removal program on it with -e 1 -f to put back "
     "what that installation changed"},
    {TextId::kLogChanged, "it is not the log the installation closed: it has been changed since"},
    {TextId::kConfirmUninstall, "Do you want to remove |1 and all of its components?"},
    {TextId::kUnknownApplication, "the application installed with |1"},
    {TextId::kConfirmSharedRemoval,
     "The shared file |1 is no longer used by any program that Windows knows of.\r\n\r\n"
     "Remove it? If another program still needs it, that program may no longer run."},
    {TextId::kUninstallDone, "|1 was removed."},
    {TextId::kLeftHeading, "These could not be removed or put back:"},
    {TextId::kKeptHeading, "These were left as they are:"},
    {TextId::kLeftAdvice,
     "Close the programs that use them and run the removal again: it finishes what is left."},
    {TextId::kLeftItem, "|1: |2"},
    {TextId::kReasonNoBeforeImage, "the install log does not say what was there before"},
    {TextId::kReasonUnreadableImage,
     "the install log's record of what was there before is damaged"},
    {TextId::kReasonRemoteNotRegisteredAgain,
     "its remote registration from before the installation could not be made again (the address "
     "it was registered with then is not on record): run the setup of the product it came with "
     "again to register it"},
    {TextId::kReasonSystemFile, "a system file, which stays for the programs that may use it"},
    {TextId::kReasonNoBackup, "no copy of the earlier file was saved, so it was kept as it is"},
    {TextId::kReasonBackupMissing, "the saved copy of the earlier file |1 is missing"},
    {TextId::kReasonForeignBackup,
     "the install log names a copy of the earlier file that the installer cannot have saved, so "
     "it was kept as it is"},
    {TextId::kReasonDirectoryNotEmpty, "the directory holds files the installation did not make"},
    {TextId::kReasonKeyNotEmpty, "the key holds entries the installation did not make"},
    {TextId::kReasonUnregisterFailed, "unregistering failed (|1)"},
    {TextId::kReasonRegisterFailed, "registering the earlier file again failed (|1)"},
    {TextId::kReasonKeptWhileRegistered, "it stays while its registration could not be taken back"},
    {TextId::kReasonBackupUnverified,
     "the saved copy of the earlier file |1 is not the one the installer saved, so the file "
     "was kept as it is"},
    {TextId::kReasonValueChanged,
     "the value was changed after the installation wrote it, so it was left as it is"},
    {TextId::kReasonNotTheRegisteredFile,
     "the file is not the one the installation registered, so it was neither loaded nor "
     "removed"},
    {TextId::kReasonNotTheRegisteredRemoteFile,
     "the registration file is gone or is not the one the installation registered, so its "
     "remote server was left registered"},
    {TextId::kReasonToolNotRun,
     "the remote-registration tool |1 could not be run (|2), so its server is still registered"},
    {TextId::kReasonCountNotRecorded,
     "its count was not lowered: the install log cannot record it (|1)"},
    {TextId::kReasonLogNotWritable,
     "the install log cannot record what was removed, so a second run may repeat it (|1)"},
    {TextId::kKeptSharedFile, "a shared file that no program is known to use any more"},
    {TextId::kProfileEntryName, "|1 [|2] |3"},
    {TextId::kReasonProfileFileNotEmpty, "the file holds entries the installation did not make"},
    {TextId::kReasonEntryChanged,
     "the entry was changed after the installation wrote it, so it was left as it is"},
    {TextId::kSettingsPutBackHeading,
     "These settings were put back as they were before the installation:"},
    {TextId::kProgManGroupName, "Program Manager group \"|1\""},
    {TextId::kProgManItemName, "Program Manager item \"|2\" of the group \"|1\""},
    {TextId::kReasonProgManNotTold,
     "Program Manager did not say whether it was there before the installation, so it was left"},
    {TextId::kReasonProgManReplaced,
     "it was there before the installation replaced it, and Program Manager keeps no copy of "
     "the earlier one, so the installation's was left in its place"},
    {TextId::kReasonProgManNoAnswer, "Program Manager did not answer, so it was not removed"},
    {TextId::kReasonProgManGroupNotEmpty, "the group holds items the installation did not make"},
    {TextId::kReasonProgManContentsNotTold,
     "Program Manager did not say what the group holds, so it was left"},
    {TextId::kReasonProgManGroupNotDeleted, "Program Manager did not delete the group"},
};

}  // namespace

std::string TextOf(TextId id, const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text;
  for (const Entry& entry : kTexts) {
    if (entry.id == id) text = entry.text;
  }
  // One pass over the text: a value is never searched for placeholders itself (a path that
  // holds "|2" stays the path it is).
  std::string filled;
  for (std::size_t at = 0; at < text.size();) {
    auto placeholder = std::find_if(values.begin(), values.end(), [&](const auto& pair) {
      return !pair.first.empty() && text.compare(at, pair.first.size(), pair.first) == 0;
    });
    if (placeholder == values.end()) {
      filled += text[at++];
    } else {
      filled += placeholder->second;
      at += placeholder->first.size();
    }
  }
  return filled;
}

}  // namespace removal
