// Installing one file with the version installer, and what each of its results calls for.

#include <windows.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "installer/fileinstall/copy_decisions.h"
#include "installer/fileinstall/copy_engine.h"
#include "installer/fileinstall/copy_steps.h"
#include "installer/fileinstall/directories.h"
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

// The version installer's temporary copies in the directory: "VER*.TMP", as it names them.
std::set<std::string> TemporaryCopiesIn(const std::string& directory) {
  std::set<std::string> names;
  WIN32_FIND_DATAA entry;
  platform::UniqueFind listing(FindFirstFileA((directory + "ver*.tmp").c_str(), &entry));
  if (!listing) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(entry.cFileName);
  } while (FindNextFileA(listing.get(), &entry));
  return names;
}

// One file's way through the version installer: the attempts and the temporary copy that an
// attempt may leave in the destination directory.
class VersionInstall {
 public:
  VersionInstall(session::Session& session, FileInstallState& files, HandedNames names)
      : session_(session),
        files_(files),
        names_(std::move(names)),
        destination_path_(names_.destination_directory + names_.destination_name) {}

  bool destination_existed() const { return existed_before_; }

  Attempt Run() {
    existed_before_ = IsFilePresent(destination_path_);
    Attempt state = Attempt::kTryAgain;
    while (state == Attempt::kTryAgain) {
      if (!IsFilePresent(destination_path_)) MakePlaceholder();
      HandedNames handed = text::IsWindowsNT() ? names_ : ShortNamesOf(session_, names_);
      std::uint32_t result = CallVersionInstaller(handed);
      InstallResultMeaning meaning = MeaningOfInstallResult(result, flags_ & kForceInstall);
      switch (meaning.outcome) {
        case InstallOutcome::kInstalled:
          state = GiveDestinationName(handed) ? Attempt::kInstalled : Attempt::kFailed;
          break;
        case InstallOutcome::kSourceOlder:
          state = Attempt::kSourceOlder;
          break;
        case InstallOutcome::kForceInstall:
          // The forced attempt takes the temporary copy that this one left.
          flags_ = kForceInstall;
          break;
        case InstallOutcome::kAskUser:
          state = AskAboutFault(meaning.message);
          if (state == Attempt::kTryAgain && !(flags_ & kForceInstall)) DiscardTemporaryCopy();
          break;
        case InstallOutcome::kReport:
          Report(meaning.message);
          state = Attempt::kFailed;
          break;
      }
    }
    DiscardTemporaryCopy();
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

  std::uint32_t CallVersionInstaller(const HandedNames& handed) {
    std::set<std::string> copies_before = TemporaryCopiesIn(handed.destination_directory);
    HandedNames buffers = handed;
    UINT temporary_length = kTemporaryNameLength;
    DWORD result = 0;
    // A destination that was held open when its action began could not be copied aside then;
    // now that it may be replaced, its copy is taken first.
    session::TakeMissingBackups(session_);
    try {
      result = platform::Services().VerInstallFileA(
          flags_, buffers.source_name.data(), buffers.destination_name.data(),
          buffers.source_directory.data(), buffers.destination_directory.data(), nullptr,
          temporary_name_.data(), &temporary_length);
    } catch (const std::exception&) {
      EndWithFailure(session_);
    }
    if (result & kTemporaryCopyLeft) {
      files_.temporary_name =
          handed.destination_directory + text::FileNamePart(text::TextBeforeNul(temporary_name_));
    } else {
      files_.temporary_name.clear();
      // A copy that failed half-way (a full disk) may stay without being named; it must not
      // keep the space it took.
      for (const std::string& name : TemporaryCopiesIn(handed.destination_directory))
        if (!copies_before.contains(name) && !text::SameIgnoringCase(name, handed.destination_name))
          DeleteFileA((handed.destination_directory + name).c_str());
    }
    return result;
  }

  void DiscardTemporaryCopy() {
    std::string& left = files_.temporary_name;
    if (left.empty()) return;
    DeleteFileA(left.c_str());
    left.clear();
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
  std::uint32_t flags_ = 0;
  bool existed_before_ = false;
  bool placeholder_made_ = false;
};

}  // namespace

bool InstallOneFile(session::Session& session, FileInstallState& files,
                    registry::RegistryState& registry, const std::string& source_directory,
                    const std::string& destination_directory, const std::string& source_name,
                    const std::string& destination_name, bool shared) {
  if (!VerifySourceFile(session, source_directory + source_name) ||
      !EnsureDirectoryPath(session, destination_directory)) {
    AbortFileAction(session, files);
    return false;
  }
  std::string directory = LongDirectoryOf(destination_directory);
  VersionInstall install(session, files,
                         {source_directory, source_name, directory, destination_name});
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
