// Installing one file with the version installer, and what each of its results calls for.

#include <windows.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "installer/fileinstall/copy_decisions.h"
#include "installer/fileinstall/copy_engine.h"
#include "installer/fileinstall/copy_steps.h"
#include "installer/fileinstall/directories.h"
#include "installer/fileinstall/file_version.h"
#include "installer/fileinstall/shared_files.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/session/box_styles.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace fileinstall {
namespace {

constexpr int kNotInstalled = 444;
constexpr int kIgnoreCopyError = 446;
constexpr int kOutOfSpaceText = 434;
constexpr int kCannotRenameTemporaryText = 440;
constexpr int kNewFileCopied = 2001;
constexpr UINT kTemporaryNameLength = 255;

enum class Attempt { kTryAgain, kInstalled, kFailed, kSourceOlder };

// The directories and names handed to the version installer.
struct HandedNames {
  std::string source_directory;
  std::string source_name;
  std::string destination_directory;
  std::string destination_name;
};

std::string ShortDirectoryOf(const std::string& directory) {
  std::string short_form = text::ShortPathOf(directory);
  text::AddPathSeparator(short_form);
  return short_form;
}

// The 8.3 forms, for the version installer of Windows 95. The destination exists by now.
HandedNames ShortNamesOf(session::Session& session, const HandedNames& names) {
  try {
    return {ShortDirectoryOf(names.source_directory),
            text::FileNamePart(text::ShortPathOf(names.source_directory + names.source_name)),
            ShortDirectoryOf(names.destination_directory),
            text::FileNamePart(
                text::ShortPathOf(names.destination_directory + names.destination_name))};
  } catch (const platform::SetupError& failure) {
    session::ShowLoggedMessage(session,
                               failure.description() + session.two_line_feeds +
                                   session::LoadMessage(session::kUnexpectedError),
                               MB_OK | MB_ICONEXCLAMATION, session.setup_title);
    EndWithFailure(session);
  }
}

// The name of the copy of the source that the engine makes beside the destination: the first
// of "~INS0001.TMP" to "~INS9999.TMP" that is free; empty when none is.
std::string FreeCopyNameIn(const std::string& directory) {
  for (int n = 1; n <= 9999; ++n) {
    std::string digits = std::to_string(n);
    std::string name = "~INS" + std::string(4 - digits.size(), '0') + digits + ".TMP";
    if (platform::Services().GetFileAttributesA((directory + name).c_str()) ==
        INVALID_FILE_ATTRIBUTES)
      return name;
  }
  return std::string();
}

// One file's way through the version installer: the attempts and the temporary copy of the
// source that each attempt makes in the destination directory.
//
// Left to itself, the version installer copies the source into a temporary file of a name it
// chooses and tells only afterwards: a copy that no install log record names, which an
// installer killed meanwhile would leave behind. So the engine makes that copy itself, under an
// install log action of its own begun before the copy exists, and has the version installer
// put that copy in place (a forced install takes the temporary copy it is given). A forced
// install compares no versions, so the engine gives the version installer's verdict from the
// version resources itself, after its own from the file line (DecideWhetherUpToDate).
class VersionInstall {
 public:
  VersionInstall(session::Session& session, FileInstallState& files, HandedNames names,
                 bool destination_present)
      : session_(session),
        files_(files),
        names_(std::move(names)),
        destination_path_(names_.destination_directory + names_.destination_name),
        existed_before_(destination_present) {}

  bool destination_existed() const { return existed_before_; }

  Attempt Run() {
    bool present = existed_before_;
    Attempt state = Attempt::kTryAgain;
    while (state == Attempt::kTryAgain) {
      // On Windows 95 the file's short name is handed over, which only a file that is there
      // has. On Windows NT the empty file is made after the temporary copy's action has
      // begun: that BEGIN takes the file's own to the disk too, before either change.
      const bool windows_nt = text::IsWindowsNT();
      if (!present && !windows_nt) MakePlaceholder();
      HandedNames handed = windows_nt ? names_ : ShortNamesOf(session_, names_);
      std::uint32_t result = CallVersionInstaller(handed, !present && windows_nt);
      InstallResultMeaning meaning = MeaningOfInstallResult(result, /*forced=*/true);
      switch (meaning.outcome) {
        case InstallOutcome::kInstalled:
          state = GiveDestinationName(handed) ? Attempt::kInstalled : Attempt::kFailed;
          break;
        case InstallOutcome::kSourceOlder:
          state = Attempt::kSourceOlder;
          break;
        case InstallOutcome::kAskUser:
          state = AskAboutFault(meaning.message);
          break;
        case InstallOutcome::kForceInstall:  // not for a forced install
        case InstallOutcome::kReport:
          Report(meaning.message);
          state = Attempt::kFailed;
          break;
      }
      // Asked again only for another attempt: looking up a missing name costs a search of the
      // whole directory on some file systems.
      if (state == Attempt::kTryAgain) present = IsFilePresent(destination_path_);
    }
    if (state == Attempt::kFailed) RemovePlaceholder();
    return state;
  }

 private:
  // The destination is made, empty, before the first attempt when there is none.
  void MakePlaceholder() {
    platform::UniqueFile file(CreateFileA(destination_path_.c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    placeholder_made_ = placeholder_made_ || static_cast<bool>(file);
  }

  // A file that was not installed leaves no empty file where there was none.
  void RemovePlaceholder() {
    if (!placeholder_made_) return;
    std::optional<WIN32_FIND_DATAA> entry = FileEntryOf(destination_path_);
    if (entry && entry->nFileSizeHigh == 0 && entry->nFileSizeLow == 0)
      DeleteFileA(destination_path_.c_str());
  }

  // Whether what the version installer is to replace may be a file other than the engine's own
  // empty placeholder. Not while the placeholder is still to be made (on Windows NT, after the
  // temporary copy), nor once it was made where no file was before, whatever a retry finds
  // there since. A file present before counts as itself throughout, even when a retry found
  // it gone and the placeholder took its place: that empty file has no version either. With
  // no placeholder made, whatever a retry finds there is not the engine's.
  bool FileOtherThanPlaceholderAtDestination(bool placeholder_to_be_made) const {
    return !placeholder_to_be_made && (existed_before_ || !placeholder_made_);
  }

  std::uint32_t CallVersionInstaller(const HandedNames& handed, bool make_placeholder) {
    // A destination that was held open when its action began could not be copied aside then;
    // now that it may be replaced, its copy is taken first.
    session::TakeMissingBackups(session_);
    // A missing destination, or the empty file made in its place, has no version to compare.
    if (FileOtherThanPlaceholderAtDestination(make_placeholder)) {
      std::optional<setupinfo::VersionRecord> destination_version =
          VersionOfFile(handed.destination_directory + handed.destination_name);
      if (destination_version &&
          IsSourceOlderThanDestination(VersionOfFile(handed.source_directory + handed.source_name),
                                       destination_version))
        return kSourceOlder;
    }
    if (std::optional<std::uint32_t> failure = MakeCopyOfSource(handed, make_placeholder))
      return *failure;
    HandedNames buffers = handed;
    UINT temporary_length = kTemporaryNameLength;
    DWORD result = 0;
    try {
      result = platform::Services().VerInstallFileA(
          kForceInstall, buffers.source_name.data(), buffers.destination_name.data(),
          buffers.source_directory.data(), buffers.destination_directory.data(), nullptr,
          temporary_name_.data(), &temporary_length);
    } catch (const std::exception&) {
      DiscardTemporaryCopies(handed, 0, false);
      EndWithFailure(session_);
    }
    DiscardTemporaryCopies(handed, result, result == 0);
    return result;
  }

  // The copy of the source that the version installer is to put in place, named in the
  // temporary-name buffer; on record as a file of its own before it exists (and before the
  // empty destination, when make_placeholder asks for it). When it cannot be made, the result
  // of the version installer that says why.
  std::optional<std::uint32_t> MakeCopyOfSource(const HandedNames& handed, bool make_placeholder) {
    const std::string& directory = handed.destination_directory;
    std::string name = text::FileNamePart(files_.free_copy_path);
    // The name of the last file's copy, which the version installer has just renamed away:
    // known to be free without a look.
    const bool vacated = !name.empty() && files_.free_copy_path == directory + name;
    if (!vacated) name = FreeCopyNameIn(directory);
    files_.free_copy_path.clear();
    if (name.empty()) return kCannotCreateTemporary;
    std::string path = directory + name;
    if (vacated)
      session::NewLogActionOnAbsentFile(session_, session::kTemporaryFile,
                                        session::ActionData(path));
    else
      session::NewLogAction(session_, session::kTemporaryFile, session::ActionData(path));
    if (make_placeholder) MakePlaceholder();
    files_.temporary_name = path;
    std::string source = handed.source_directory + handed.source_name;
    // Not flushed, as the version installer's own copy is not: the file is the product's, and
    // the install log (flushed before the copy) is what a rollback after a power cut goes by.
    // The installed file keeps the date of its source, as a copy by the version installer does.
    if (!platform::CopyFileSharingWrites(source, path, platform::CopyDurability::kWritten,
                                         platform::CopyTimes::kSourceTimes)) {
      DWORD error = GetLastError();
      DiscardTemporaryCopies(handed, 0, false);
      session::AbortLogAction(session_);
      return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? kOutOfSpace
                                                                         : kCannotCreateTemporary;
    }
    session::CommitLogAction(session_);
    temporary_name_.assign(temporary_name_.size(), '\0');
    temporary_name_.replace(0, name.size(), name);
    return std::nullopt;
  }

  // Once the version installer is done, or was never called, no temporary copy stays: it was
  // put in place (installed: the version installer answered 0), or it goes, and so does any
  // other that the version installer names.
  void DiscardTemporaryCopies(const HandedNames& handed, std::uint32_t result, bool installed) {
    if (!files_.temporary_name.empty()) {
      // Installed, the copy was renamed to the destination's name: there is nothing left to
      // delete (deleting a name that is not there costs a search of the whole directory on
      // some file systems), and the name is free for the next file.
      if (installed)
        files_.free_copy_path = files_.temporary_name;
      else
        DeleteFileA(files_.temporary_name.c_str());
    }
    if (result & kTemporaryCopyLeft) {
      std::string named = text::FileNamePart(text::TextBeforeNul(temporary_name_));
      if (!named.empty()) DeleteFileA((handed.destination_directory + named).c_str());
    }
    files_.temporary_name.clear();
    temporary_name_.assign(temporary_name_.size(), '\0');
  }

  // On Windows 95 the file went in under its short name; it takes its own name now.
  bool GiveDestinationName(const HandedNames& handed) {
    if (text::SameIgnoringCase(handed.destination_name, names_.destination_name)) return true;
    if (MoveFileA((handed.destination_directory + handed.destination_name).c_str(),
                  destination_path_.c_str()))
      return true;
    Report(kCannotRenameTemporaryText);
    return false;
  }

  Attempt AskAboutFault(int message) {
    const std::string& twice = session_.two_line_feeds;
    std::string text = destination_path_ + twice + session::LoadMessage(message);
    if (message == kOutOfSpaceText) text += names_.destination_directory.substr(0, 2);
    if (AskAbortRetryIgnore(session_, text, session_.setup_title) == Choice::kTryAgain)
      return Attempt::kTryAgain;
    bool& warned = files_.ignore_warning_given;
    if (warned) return Attempt::kFailed;
    warned = true;
    int answer =
        session::ShowLoggedMessage(session_, text + twice + session::LoadMessage(kIgnoreCopyError),
                                   session::kYesNoQuestionSecondDefault, session_.setup_title);
    return answer == IDYES ? Attempt::kFailed : Attempt::kTryAgain;
  }

  // Names the file, as the questions about a fault do: the user is told which one is missing.
  void Report(int message) {
    std::string reason = message == 0 ? std::string() : session::LoadMessage(message);
    session::ShowLoggedMessage(
        session_,
        destination_path_ + session_.two_line_feeds + reason + session::LoadMessage(kNotInstalled),
        MB_OK | MB_ICONEXCLAMATION, session_.setup_title);
  }

  session::Session& session_;
  FileInstallState& files_;
  const HandedNames names_;
  const std::string destination_path_;
  // The version installer writes the name of its temporary copy here: 255 characters and
  // the terminating NUL.
  std::string temporary_name_ = std::string(kTemporaryNameLength + 1, '\0');
  const bool existed_before_;
  bool placeholder_made_ = false;
};

}  // namespace

bool InstallOneFile(session::Session& session, FileInstallState& files,
                    registry::RegistryState& registry, const std::string& source_directory,
                    const std::string& destination_directory, const std::string& source_name,
                    const std::string& destination_name, bool shared, bool destination_present) {
  if (!VerifySourceFile(session, source_directory + source_name) ||
      !EnsureDirectoryPath(session, destination_directory)) {
    AbortFileAction(session, files);
    return false;
  }
  std::string directory = LongDirectoryOf(files, destination_directory);
  VersionInstall install(session, files,
                         {source_directory, source_name, directory, destination_name},
                         destination_present);
  Attempt outcome = install.Run();
  if (outcome == Attempt::kFailed) {
    AbortFileAction(session, files);
    return false;
  }
  try {
    AddSharedUseIfShared(session, registry, directory + destination_name, shared,
                         install.destination_existed());
  } catch (const platform::SetupError&) {
    // The file is in place all the same; a count that cannot be raised changes nothing.
  }
  session::AddLogActionNote(
      session,
      session::LoadMessage(outcome == Attempt::kInstalled ? kNewFileCopied : kAlreadyUpToDate));
  CommitFileAction(session, files);
  return true;
}

}  // namespace fileinstall
