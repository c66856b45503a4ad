#include "installer/fileinstall/file_install.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "installer/diskspace/disk_space.h"
#include "installer/fileinstall/copy_decisions.h"
#include "installer/fileinstall/copy_dialog.h"
#include "installer/fileinstall/copy_engine.h"
#include "installer/fileinstall/copy_steps.h"
#include "installer/fileinstall/directories.h"
#include "installer/fileinstall/file_version.h"
#include "installer/fileinstall/shared_files.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/windows_services.h"
#include "installer/registration/registration.h"
#include "installer/registration/remote_server.h"
#include "installer/session/install_log.h"
#include "installer/session/message_text.h"
#include "installer/session/messages.h"
#include "installer/session/own_texts.h"
#include "installer/setupinfo/file_line_reader.h"
#include "installer/setupinfo/ini_file.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace fileinstall {
namespace {

constexpr int kReplaceExisting = 457;
constexpr int kMayDamageInstallation = 458;
constexpr int kCancelSetup = 459;
constexpr int kRunSetupAgain = 460;
constexpr int kSureToContinue = 461;
constexpr int kNoRemoteDetails = 470;
constexpr int kWindowsNTOnly = 2208;
constexpr int kYesNoWarning = MB_YESNO | MB_ICONEXCLAMATION;                     // 52
constexpr int kYesNoWarningSecondDefault = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;  // 308

constexpr char kWindowsNTOnlyLibrary[] = "CTL3D32.DLL";
constexpr char kAutomationManager[] = "AUTMGR32.EXE";
constexpr char kConnectionManager[] = "RACMGR32.EXE";

using text::SameIgnoringCase;

// The local calendar day of the file's last change; nothing when there is no such file.
std::optional<setupinfo::LineDate> LastChangeDate(const std::string& path) {
  std::optional<WIN32_FIND_DATAA> entry = FileEntryOf(path);
  if (!entry) return std::nullopt;
  FILETIME local;
  SYSTEMTIME day;
  if (!FileTimeToLocalFileTime(&entry->ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &day))
    return std::nullopt;
  return setupinfo::LineDate{day.wYear, day.wMonth, day.wDay};
}

// The scratch file of a split file goes: closed and deleted.
void DiscardAssemblyFile(FileInstallState& files, const diskspace::DiskSpaceState& disk) {
  files.assembly_file.reset();
  DeleteFileA((disk.temporary_directory + kScratchFileName).c_str());
}

// One walk over the file lines of a section. The file record is reused for every line; the
// current file's names, sizes and flags are kept across the lines of a split file.
class SectionWalk {
 public:
  SectionWalk(session::Session& session, FileInstallState& files,
              setupinfo::SetupInfoState& setup_info, const diskspace::DiskSpaceState& disk,
              registry::RegistryState& registry, registration::RegistrationState& registration,
              const std::string& section)
      : session_(session),
        files_(files),
        setup_info_(setup_info),
        disk_(disk),
        registry_(registry),
        registration_(registration),
        section_(section) {}

  void Run() {
    // A walk begins at the first line of a file, with no split file being read.
    setup_info_.split_file_name.clear();
    int first = 1;
    BrokenOffWalk& broken_off = files_.broken_off_walk;
    if (!broken_off.section.empty() && SameIgnoringCase(broken_off.section, section_))
      first = broken_off.line;
    broken_off = {};
    int next_file = first;
    for (int n = first; ReadLine(n, next_file); ++n) {
      try {
        HandleLine(n);
      } catch (const platform::SetupError&) {
        // A step that failed unexpectedly: the file is passed over, its action closed.
        if (skipping_ || in_place_)
          CloseFile();
        else
          LeaveOutFile();
      }
      AdvanceProgress();
      try {
        forms::DoEvents();
      } catch (const platform::SetupError&) {
      }
      if (setup_info_.split_file_name.empty()) next_file = n + 1;
    }
  }

 private:
  // Only a section without line n ends the walk. A line that cannot be read breaks it off:
  // the file it belongs to is closed unfinished, and the failure goes to the caller's handler.
  bool ReadLine(int n, int next_file) {
    try {
      return setupinfo::ReadFileLine(session_, setup_info_, registry_, section_, n, line_);
    } catch (const platform::SetupError&) {
      CloseFile();
      files_.broken_off_walk = {section_, next_file};
      throw;
    }
  }

  std::string DestinationPath() const { return destination_directory_ + destination_name_; }

  void HandleLine(int n) {
    up_to_date_ = false;
    in_place_ = false;
    // The remaining pieces of a split file that is skipped are not read. Only pieces: a
    // following file of the same name is a file of its own.
    if (skipping_ && line_.destination_directory.empty() &&
        SameIgnoringCase(line_.destination_name, destination_name_))
      return;
    skipping_ = false;
    if (!line_.destination_directory.empty()) {
      destination_directory_ = line_.destination_directory;
      destination_name_ = line_.destination_name;
    }
    const std::string& source_directory = setup_info_.source_directory;
    if (line_.source_disk != files_.current_source_disk ||
        !text::IsExistingDirectory(source_directory))
      AskForSourceDisk(session_, files_, source_directory, line_.source_disk, line_.source_name);
    source_directory_ = source_directory;
    source_name_ = line_.source_name;
    if (!line_.destination_directory.empty()) StartFile();
    if (split_mode_) AppendPiece();
    if (!split_mode_) FinishFile(n);
  }

  // A normal file, or the first piece of a split file.
  void StartFile() {
    // Until the size is rounded, the file counts for its size as it is.
    rounded_size_ = line_.size;
    split_mode_ = line_.split;
    shared_ = line_.shared;
    destination_present_ = false;
    if (!EnsureDirectoryPath(session_, destination_directory_)) LeaveOutFile();
    if (!skipping_) {
      destination_directory_ = LongDirectoryOf(files_, destination_directory_);
      ShowDestination();
      // Asked once for the file's steps, and of the file's action, which has just looked:
      // looking up a name that is not there costs a search of the whole directory on some
      // file systems.
      OpenFileAction(session_, files_, ActionKey(), DestinationPath());
      std::optional<bool> found = session::FileFoundBeforeLogAction(DestinationPath());
      destination_present_ = found ? *found : IsFilePresent(DestinationPath());
      if (!line_.shared && !line_.system_file)
        WarnBeforeReplace(session_, files_, DestinationPath(), destination_present_);
    }
    if (SameIgnoringCase(destination_name_, setup_info_.application_exe))
      files_.application_directory = destination_directory_;
    if (!skipping_ && SameIgnoringCase(destination_name_, kWindowsNTOnlyLibrary) &&
        !text::IsWindowsNT()) {
      skipping_ = true;
      session::WriteLogNote(session_,
                            session::LoadMessage(kWindowsNTOnly, {{"|1", destination_name_}}));
      AbortFileAction(session_, files_);
    }
    register_text_ = line_.register_text;
    rounded_size_ =
        diskspace::RoundToAllocationUnit(disk_, line_.size, line_.destination_directory);
    if (!skipping_) DecideWhetherUpToDate();
    if (!skipping_ && split_mode_ && !CreateAssemblyFile(session_, files_, disk_)) LeaveOutFile();
  }

  const char* ActionKey() const {
    if (line_.shared) return session::kSharedFile;
    if (line_.system_file) return session::kSystemFile;
    return session::kPrivateFile;
  }

  void ShowDestination() {
    try {
      ShowFileBeingInstalled(session_, files_.last_repaint_tick, DestinationPath());
    } catch (const platform::SetupError&) {
      // What the dialog shows does not decide whether the file is installed.
    }
  }

  void DecideWhetherUpToDate() {
    if (!destination_present_) return;  // nothing there can be up to date
    // A version in the file line stands for the source file's own.
    std::optional<setupinfo::VersionRecord> source_version =
        setupinfo::HasNoVersion(line_.version)
            ? VersionOfFile(source_directory_ + source_name_)
            : std::optional<setupinfo::VersionRecord>(line_.version);
    bool remote = SameIgnoringCase(register_text_, registration::kRemoteServer);
    if (!IsUpToDate(source_version, VersionOfFile(DestinationPath(), remote),
                    LastChangeDate(DestinationPath()), line_.date))
      return;
    skipping_ = true;
    up_to_date_ = true;
    CountSharedUse();
    session::AddLogActionNote(session_, session::LoadMessage(kAlreadyUpToDate));
    CommitFileAction(session_, files_);
  }

  // A file found up to date was on disk before.
  void CountSharedUse() {
    try {
      AddSharedUseIfShared(session_, registry_, DestinationPath(), shared_,
                           /*existed_before=*/true);
    } catch (const platform::SetupError&) {
      // The file is in place all the same.
    }
  }

  void AppendPiece() {
    if (!skipping_ && !AppendFilePiece(session_, files_, source_directory_ + source_name_))
      LeaveOutFile();
    // The last piece has the split flag cleared.
    split_mode_ = line_.split;
  }

  // A normal file, or the last piece of a split file: the file is installed and its place
  // noted.
  void FinishFile(int n) {
    // The joined file stays open, for reading by the version installer, until it is deleted,
    // so that the exit routine removes it should the installation end meanwhile.
    bool joined = static_cast<bool>(files_.assembly_file);
    if (joined) {
      source_directory_ = disk_.temporary_directory;
      source_name_ = kScratchFileName;
    }
    if (!skipping_ &&
        !InstallOneFile(session_, files_, registry_, source_directory_, destination_directory_,
                        source_name_, destination_name_, shared_, destination_present_))
      LeaveOutFile();
    in_place_ = !skipping_ || up_to_date_;
    if (in_place_) {
      NoteInstalledLocations();
      ListForRegistration(n);
    }
    if (joined) DiscardAssemblyFile(files_, disk_);
  }

  void NoteInstalledLocations() {
    FileInstallState& files = files_;
    if (SameIgnoringCase(destination_name_, kAutomationManager))
      files.automation_manager_path = destination_directory_ + kAutomationManager;
    if (SameIgnoringCase(destination_name_, kConnectionManager))
      files.connection_manager_path = destination_directory_ + kConnectionManager;
  }

  void ListForRegistration(int n) {
    if (register_text_.empty()) return;
    registration::RegistrationEntry entry;
    entry.file = DestinationPath();
    entry.register_kind = RegisterKindFor(register_text_, destination_directory_);
    if (entry.register_kind == registration::kRemoteServer &&
        !registration::ReadRemoteServerInfo(session_, setup_info_, section_, n, entry)) {
      session::ShowLoggedMessage(
          session_,
          session::LoadMessage(
              kNoRemoteDetails,
              {{"|1", destination_name_}, {"|2", setupinfo::kRemoteKey + std::to_string(n)}}),
          MB_OK | MB_ICONEXCLAMATION, session_.setup_title);
      session::QuitSetup(session_, session_.background, session::kExitFailure);
      platform::EndProgram(session::kExitFailure);
    }
    registration::AddDeferredRegistration(registration_, std::move(entry));
  }

  // The file is passed over: its action aborted, the join of its pieces discarded.
  void CloseFile() {
    skipping_ = true;
    AbortFileAction(session_, files_);
    if (files_.assembly_file) DiscardAssemblyFile(files_, disk_);
  }

  // A file left out that the product expects: the install log says which, for whoever reads
  // why the installed product lacks it.
  void LeaveOutFile() {
    CloseFile();
    session::WriteLogWarning(session_, session::FillPlaceholders(session::kFileLeftOutText,
                                                                 {{"|1", DestinationPath()}}));
  }

  // Skipped and failed files count as done.
  void AdvanceProgress() {
    if (line_.split) return;
    FileInstallState& files = files_;
    files.copied_size = static_cast<std::int32_t>(
        std::min<std::int64_t>(INT32_MAX, static_cast<std::int64_t>(files.copied_size) + rounded_size_));
    UpdateProgressBarWhenDue(session_, files.last_repaint_tick,
                             CopiedFraction(files.copied_size, disk_.total_copy_size));
  }

  session::Session& session_;
  FileInstallState& files_;
  setupinfo::SetupInfoState& setup_info_;
  const diskspace::DiskSpaceState& disk_;
  registry::RegistryState& registry_;
  registration::RegistrationState& registration_;
  const std::string& section_;
  setupinfo::FileRecord line_;
  bool skipping_ = false;
  bool up_to_date_ = false;
  // The file of the line is installed or was up to date.
  bool in_place_ = false;
  bool split_mode_ = false;
  bool destination_present_ = false;
  std::string destination_directory_;
  std::string destination_name_;
  std::string source_directory_;
  std::string source_name_;
  std::string register_text_;
  bool shared_ = false;
  std::int32_t rounded_size_ = 0;
};

}  // namespace

void InstallFileSection(session::Session& session, FileInstallState& files,
                        setupinfo::SetupInfoState& setup_info,
                        const diskspace::DiskSpaceState& disk, registry::RegistryState& registry,
                        registration::RegistrationState& registration, const std::string& section) {
  SectionWalk(session, files, setup_info, disk, registry, registration, section).Run();
}

void WarnBeforeReplace(session::Session& session, FileInstallState& files, const std::string& path,
                       bool destination_present) {
  if (files.replace_warning_given || !destination_present || !text::IsExistingFile(path)) return;
  const std::string& twice = session.two_line_feeds;
  const std::string& title = session.setup_title;
  for (;;) {
    int answer = session::ShowLoggedMessage(
        session,
        session::LoadMessage(kReplaceExisting) + twice + session::LoadMessage(kCancelSetup),
        kYesNoWarning, title);
    if (answer == IDYES) {
      session::ShowLoggedMessage(session, session::LoadMessage(kRunSetupAgain), MB_OK, title);
      EndWithFailure(session);
    }
    answer = session::ShowLoggedMessage(session,
                                        session::LoadMessage(kMayDamageInstallation) + twice +
                                            session::LoadMessage(kSureToContinue),
                                        kYesNoWarningSecondDefault, title);
    if (answer != IDNO) break;
  }
  files.replace_warning_given = true;
}

}  // namespace fileinstall
