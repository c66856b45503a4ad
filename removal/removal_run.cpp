#include "removal/removal_run.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "installer/launch/staging_folder.h"
#include "installer/platform/before_image.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/registry_value.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"
#include "installer/registry/registry_text.h"
#include "installer/text/path_text.h"
#include "removal/log_trust.h"
#include "removal/removal_command_line.h"
#include "removal/removal_plan.h"
#include "removal/removal_texts.h"
#include "removal/undo_steps.h"

namespace removal {
namespace {

using platform::UniqueFile;
using platform::UniqueRegKey;

constexpr DWORD kLargestLog = 64u * 1024u * 1024u;

// Texts for the person running the program: into the standard output when the program was
// given one (a console, a pipe or a file), else in a message box unless the run is quiet.
class Output {
 public:
  explicit Output(bool quiet) : quiet_(quiet) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) out_ = out;
  }

  void Say(const std::string& text, UINT icon) const {
    if (out_) {
      std::string line = text + "\r\n";
      DWORD written = 0;
      WriteFile(out_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    } else if (!quiet_) {
      MessageBoxA(nullptr, text.c_str(), TextOf(TextId::kTitle).c_str(),
                  MB_OK | icon | MB_TASKMODAL);
    }
  }

  // Questions always go to the person; a quiet run asks none (the caller gives the answer).
  bool Ask(const std::string& question) const {
    return MessageBoxA(nullptr, question.c_str(), TextOf(TextId::kTitle).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TASKMODAL) == IDYES;
  }

 private:
  bool quiet_;
  HANDLE out_ = nullptr;
};

void WaitForProcess(std::uint32_t process_id) {
  platform::UniqueKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, process_id));
  // A process that cannot be opened has ended already (or never was).
  if (process) WaitForSingleObject(process.get(), INFINITE);
}

// Appends the removal program's own records to the log (UNDONE, COUNT), each on the disk
// before the step it allows, so that a second run repeats nothing.
class RemovalRecords {
 public:
  RemovalRecords(const std::string& path, const std::function<void()>& after_point)
      : file_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)),
        after_point_(after_point) {
    if (!file_) error_ = GetLastError();
  }

  // 0 when the record is on the disk.
  DWORD Undone(std::uint32_t action_id) {
    return Append(platform::LogRecordKind::kUndone, {std::to_string(action_id)});
  }
  DWORD CountSet(std::uint32_t action_id, std::uint32_t count) {
    return Append(platform::LogRecordKind::kCount,
                  {std::to_string(action_id), std::to_string(count)});
  }

  void Close() { file_.reset(); }

 private:
  DWORD Append(platform::LogRecordKind kind, const std::vector<std::string>& fields) {
    if (!file_) return error_;
    std::string bytes;
    if (!EndsWithLineEnd()) bytes = "\r\n";  // a torn last record stays a line of its own
    bytes += platform::EncodeLogRecord(0, kind, fields);
    SetFilePointer(file_.get(), 0, nullptr, FILE_END);
    DWORD written = 0;
    if (!WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) ||
        written != bytes.size() || !FlushFileBuffers(file_.get())) {
      return platform::LastErrorOr(ERROR_WRITE_FAULT);
    }
    if (after_point_) after_point_();
    return 0;
  }

  bool EndsWithLineEnd() {
    DWORD size = GetFileSize(file_.get(), nullptr);
    if (size == 0 || size == INVALID_FILE_SIZE) return true;
    char tail[2] = {};
    DWORD got = 0;
    if (SetFilePointer(file_.get(), size >= 2 ? -2 : -1, nullptr, FILE_END) ==
            INVALID_SET_FILE_POINTER ||
        !ReadFile(file_.get(), tail, size >= 2 ? 2 : 1, &got, nullptr)) {
      return true;
    }
    return size >= 2 && tail[0] == '\r' && tail[1] == '\n';
  }

  UniqueFile file_;
  DWORD error_ = 0;
  std::function<void()> after_point_;
};

// The entry in the system's list of removable programs whose command line names this log.
struct UninstallEntry {
  std::string name;
  std::string display_name;
  LogVouch vouch;
};

// The text of a REG_SZ value; empty when there is none.
std::string StringValue(HKEY key, const char* name) {
  std::string text;
  platform::QueryRegistryString(key, name, text);
  return text;
}

std::optional<UninstallEntry> FindUninstallEntry(const std::string& long_log_path) {
  UniqueRegKey uninstall;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, registry::kUninstallKey, 0, KEY_READ, uninstall.put()) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  char name[MAX_PATH + 1];
  for (DWORD index = 0; RegEnumKeyA(uninstall.get(), index, name, sizeof name) == ERROR_SUCCESS;
       ++index) {
    UniqueRegKey entry;
    if (RegOpenKeyExA(uninstall.get(), name, 0, KEY_READ, entry.put()) != ERROR_SUCCESS) continue;
    std::optional<RemovalOptions> registered =
        ParseRemovalArguments(ArgumentsOf(StringValue(entry.get(), "UninstallString")));
    if (registered && text::SameIgnoringCase(
                          platform::toolkit::LongPathOrSame(registered->log_path), long_log_path)) {
      LogVouch vouch;
      DWORD type = 0;
      std::string size;
      if (platform::QueryRegistryValue(entry.get(), registry::kInstallLogSizeValue, type, size) ==
              ERROR_SUCCESS &&
          type == REG_DWORD && size.size() == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, size.data(), sizeof number);
        vouch.size = number;
      }
      vouch.digest = StringValue(entry.get(), registry::kInstallLogDigestValue);
      return UninstallEntry{name, StringValue(entry.get(), "DisplayName"), std::move(vouch)};
    }
  }
  return std::nullopt;
}

std::optional<std::string> DeleteUninstallEntry(const UninstallEntry& entry) {
  LONG result =
      RegDeleteKeyA(HKEY_LOCAL_MACHINE,
                    (std::string(registry::kUninstallKey) + "\\" + entry.name).c_str());
  if (result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) return std::nullopt;
  return platform::SystemErrorText(static_cast<DWORD>(result));
}

// The backups and the folders they were in; the folder beside the log too, which may hold the
// copy of an action whose records never reached the disk.
void DeleteBackups(const platform::InstallLogContents& log, const std::string& log_path,
                   std::vector<std::string>& left) {
  std::vector<std::string> folders{log_path + ".BAK"};
  for (const std::string& backup : BackupsOf(log)) {
    if (std::optional<std::string> failed = DeleteFileForGood(backup)) {
      left.push_back(TextOf(TextId::kLeftItem, {{"|1", backup}, {"|2", *failed}}));
    }
    std::string folder = backup.substr(0, backup.find_last_of('\\'));
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  for (const std::string& folder : folders) {
    WIN32_FIND_DATAA found;
    platform::UniqueFind find(FindFirstFileA((folder + "\\*.BAK").c_str(), &found));
    if (find) {
      do {
        std::string stem = found.cFileName;
        stem = stem.substr(0, stem.find('.'));
        bool numbered = !stem.empty() && std::all_of(stem.begin(), stem.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
        if (numbered) DeleteFileForGood(folder + "\\" + found.cFileName);
      } while (FindNextFileA(find.get(), &found));
    }
    RemoveDirectoryA(folder.c_str());
  }
}

// The placed log lives in the directory the installation made: that directory (and any
// made above it) can only go once the log has gone.
bool RemovesDirectoryHoldingLog(const UndoStep& step, const std::string& long_log_path) {
  bool removes_directory =
      step.kind == StepKind::kRemoveEmptyDirectory ||
      (step.kind == StepKind::kPutBack && step.image.kind == platform::BeforeKind::kDirectory &&
       !step.image.existed);
  if (!removes_directory) return false;
  std::string directory = platform::toolkit::LongPathOrSame(step.path);
  text::AddPathSeparator(directory);
  return long_log_path.size() > directory.size() &&
         text::SameIgnoringCase(long_log_path.substr(0, directory.size()), directory);
}

// The installer records its placed log as a file it made; the log goes last, not among the
// installation's files.
bool IsTheLogItself(const UndoStep& step, const std::string& long_log_path) {
  return step.kind == StepKind::kPutBack && step.image.kind == platform::BeforeKind::kFile &&
         text::SameIgnoringCase(platform::toolkit::LongPathOrSame(step.image.path), long_log_path);
}

// The uninstall entry the installation made names the log, and vouches for it: it goes with
// the log, at the end, and not before.
bool IsInTheEntry(const UndoStep& step, const std::string& entry_key_name) {
  if (entry_key_name.empty() || step.kind != StepKind::kPutBack) return false;
  platform::BeforeKind kind = step.image.kind;
  if (kind != platform::BeforeKind::kKey && kind != platform::BeforeKind::kValue) return false;
  const std::string& key = step.image.path;
  return text::SameIgnoringCase(key, entry_key_name) ||
         (key.size() > entry_key_name.size() && key[entry_key_name.size()] == '\\' &&
          text::SameIgnoringCase(key.substr(0, entry_key_name.size()), entry_key_name));
}

// A step that removes or puts back a file, or lowers its count.
bool IsFileStep(const UndoStep& step) {
  return step.kind == StepKind::kLowerSharedCount ||
         (step.kind == StepKind::kPutBack && step.image.kind == platform::BeforeKind::kFile);
}

// A setting that an uninstall put back as it was before the installation replaced it: worth a
// word, since the product's own settings now say something else.
bool PutsBackEarlierSetting(const UndoStep& step, RemovalMode mode) {
  return mode == RemovalMode::kUninstall && step.kind == StepKind::kPutBack &&
         step.image.kind == platform::BeforeKind::kProfileEntry && step.image.existed;
}

bool Names(const std::vector<std::string>& paths, const std::string& path) {
  return std::any_of(paths.begin(), paths.end(),
                     [&](const std::string& named) { return text::SameIgnoringCase(named, path); });
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The first stage made a folder of its own for the temporary log; once the log and its backups
// are gone, the folder goes too, unless the first stage still holds its copies of the installer
// there (it removes the folder itself once they are gone).
void RemoveStagingFolderOf(const std::string& long_log_path) {
  std::string folder = long_log_path.substr(0, long_log_path.find_last_of('\\'));
  if (!launch::IsStagingFolder(folder)) return;
  // The installer ran in that folder, and this program was started there: a folder that is a
  // process's current directory cannot be removed.
  char windows[MAX_PATH + 1];
  UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  if (length > 0 && length < sizeof windows) SetCurrentDirectoryA(windows);
  RemoveDirectoryA(folder.c_str());
}

std::string TrustText(LogTrust trust) {
  switch (trust) {
    case LogTrust::kNoEntry:
      return TextOf(TextId::kNoEntryVouches);
    case LogTrust::kUnfinished:
      return TextOf(TextId::kEntryUnfinished);
    default:
      return TextOf(TextId::kLogChanged);
  }
}

int Run(const RemovalOptions& options, const Output& output,
        const std::function<void()>& after_point) {
  if (options.wait_for_process) WaitForProcess(*options.wait_for_process);

  std::string bytes;
  if (DWORD read_error = platform::ReadWholeFile(options.log_path, bytes, kLargestLog)) {
    output.Say(TextOf(TextId::kLogUnreadable,
                      {{"|1", options.log_path}, {"|2", platform::SystemErrorText(read_error)}}),
               MB_ICONSTOP);
    return kExitUnreadableLog;
  }
  platform::InstallLogContents log = platform::ParseInstallLog(bytes);
  const std::string long_log_path =
      platform::toolkit::LongPathOrSame(platform::toolkit::FullPathOrSame(options.log_path));
  if (log.format == platform::LogFormat::kNoRecords && log.sound()) {
    // The installer ended before it logged anything: a temporary log that names nothing to put
    // back goes, with its (empty) backup folder and the first stage's folder it lies in.
    if (options.rollback() && !DeleteFileForGood(options.log_path)) {
      RemoveDirectoryA(platform::BackupFolderOf(long_log_path).c_str());
      RemoveStagingFolderOf(long_log_path);
    }
    return kExitDone;
  }
  if (log.format != platform::LogFormat::kSupported) {
    output.Say(TextOf(TextId::kNotAnInstallLog, {{"|1", options.log_path}}), MB_ICONSTOP);
    return kExitUnreadableLog;
  }
  if (!log.sound()) {
    output.Say(TextOf(TextId::kLogDamaged,
                      {{"|1", options.log_path}, {"|2", platform::DescribeProblems(log)}}),
               MB_ICONSTOP);
    return kExitUnreadableLog;
  }

  // A log named relative to the current directory, as a person may type it, is compared by
  // its whole path (long_log_path).
  std::optional<UninstallEntry> entry = FindUninstallEntry(long_log_path);
  std::string title = entry && !entry->display_name.empty()
                          ? entry->display_name
                          : TextOf(TextId::kUnknownApplication, {{"|1", options.log_path}});
  RemovalMode mode = options.rollback() ? RemovalMode::kRollback : RemovalMode::kUninstall;
  LogTrust trust =
      JudgeLog(bytes, log, entry ? std::optional<LogVouch>(entry->vouch) : std::nullopt, mode);
  if (trust != LogTrust::kTrusted) {
    output.Say(TextOf(TextId::kLogNotVouched, {{"|1", options.log_path}, {"|2", TrustText(trust)}}),
               MB_ICONSTOP);
    return kExitUnreadableLog;
  }
  const std::string entry_key_name =
      entry ? std::string("HKEY_LOCAL_MACHINE\\") + registry::kUninstallKey + "\\" + entry->name
            : "";
  if (mode == RemovalMode::kUninstall && !options.quiet &&
      !output.Ask(TextOf(TextId::kConfirmUninstall, {{"|1", title}}))) {
    return kExitDeclined;
  }

  SharedFileQuestion may_remove = [&](const std::string& path) {
    return !options.quiet && output.Ask(TextOf(TextId::kConfirmSharedRemoval, {{"|1", path}}));
  };
  std::vector<std::string> left;
  std::vector<std::string> kept;
  std::vector<std::string> settings_put_back;
  RemovalRecords records(options.log_path, after_point);
  bool marks_failed = false;
  // A component's file stays while its registration could not be taken back: without the file
  // the registration would name nothing, and a second run tries both again. One that is not
  // the file the installation registered is somebody else's: it stays for good.
  std::vector<std::string> still_registered;
  std::vector<std::string> not_registered_here;
  std::uint32_t action_id = 0;
  CountRecord record_count = [&](std::uint32_t count) -> std::optional<std::string> {
    if (DWORD error = records.CountSet(action_id, count)) return platform::SystemErrorText(error);
    return std::nullopt;
  };
  auto carry_out_step = [&](const UndoStep& step) {
    if (IsFileStep(step) && Names(not_registered_here, step.path)) return true;
    if (IsFileStep(step) && Names(still_registered, step.path)) {
      left.push_back(
          TextOf(TextId::kLeftItem,
                 {{"|1", step.path}, {"|2", TextOf(TextId::kReasonKeptWhileRegistered)}}));
      return false;
    }
    std::optional<Leftover> leftover = CarryOut(step, mode, may_remove, record_count);
    if (!leftover && PutsBackEarlierSetting(step, mode)) settings_put_back.push_back(step.path);
    if (!leftover) return true;
    std::string item = TextOf(TextId::kLeftItem, {{"|1", step.path}, {"|2", leftover->why}});
    (leftover->kept ? kept : left).push_back(item);
    if (IsUnregistration(step))
      (leftover->kept ? not_registered_here : still_registered).push_back(step.path);
    return leftover->kept;
  };
  auto carry_out = [&](const UndoStep& step) {
    bool done = carry_out_step(step);
    if (after_point) after_point();
    return done;
  };
  // Their actions are not marked undone: a second run, which needs the log, tries them again.
  std::vector<UndoStep> after_log;
  for (const ActionUndo& action : PlanRemoval(log, mode)) {
    bool all_done = true;
    action_id = action.id;
    for (const UndoStep& step : action.steps) {
      if (IsTheLogItself(step, long_log_path) || IsInTheEntry(step, entry_key_name)) continue;
      if (RemovesDirectoryHoldingLog(step, long_log_path)) {
        after_log.push_back(step);
        all_done = false;
      } else {
        all_done = carry_out(step) && all_done;
      }
    }
    if (!all_done || marks_failed) continue;
    if (DWORD error = records.Undone(action.id)) {
      // Only a second run needs the marks: this one goes on, and says so.
      marks_failed = true;
      kept.push_back(
          TextOf(TextId::kLeftItem, {{"|1", options.log_path},
                                     {"|2", TextOf(TextId::kReasonLogNotWritable,
                                                   {{"|1", platform::SystemErrorText(error)}})}}));
    }
  }
  records.Close();

  if (left.empty()) {
    if (mode == RemovalMode::kRollback) DeleteBackups(log, options.log_path, left);
    // After a rollback too: an entry whose log is gone would offer a removal that cannot run.
    if (entry) {
      if (std::optional<std::string> failed = DeleteUninstallEntry(*entry)) {
        left.push_back(TextOf(TextId::kLeftItem, {{"|1", entry->name}, {"|2", *failed}}));
      }
    }
    // The log goes last: while anything is left, a second run needs it.
    if (left.empty()) {
      if (std::optional<std::string> failed = DeleteFileForGood(options.log_path)) {
        left.push_back(TextOf(TextId::kLeftItem, {{"|1", options.log_path}, {"|2", *failed}}));
      } else {
        RemoveStagingFolderOf(long_log_path);
      }
    }
  }
  // Only once the log is gone: while it stays, they hold it, and a second run tries them.
  if (GetFileAttributesA(long_log_path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    for (const UndoStep& step : after_log) {
      if (std::optional<Leftover> leftover = CarryOut(step, mode, may_remove, record_count)) {
        // No log is left for a second run: what stays, stays for good.
        kept.push_back(TextOf(TextId::kLeftItem, {{"|1", step.path}, {"|2", leftover->why}}));
      }
    }
  }
  const std::string kept_text =
      kept.empty() ? "" : TextOf(TextId::kKeptHeading) + "\r\n\r\n" + Join(kept);
  auto with_kept = [&](const std::string& text) {
    return kept_text.empty() ? text : text + "\r\n\r\n" + kept_text;
  };
  if (!left.empty()) {
    output.Say(with_kept(TextOf(TextId::kLeftHeading) + "\r\n\r\n" + Join(left) + "\r\n" +
                         TextOf(TextId::kLeftAdvice)),
               MB_ICONEXCLAMATION);
    return kExitLeftSome;
  }
  if (mode == RemovalMode::kUninstall) {
    std::string done = TextOf(TextId::kUninstallDone, {{"|1", title}});
    if (!settings_put_back.empty())
      done += "\r\n\r\n" + TextOf(TextId::kSettingsPutBackHeading) + "\r\n\r\n" +
              Join(settings_put_back);
    output.Say(with_kept(done), MB_ICONINFORMATION);
  } else if (!kept.empty()) {
    // A finished rollback says nothing, the installer has told how it ended; what it could
    // not put back is worth telling.
    output.Say(kept_text, MB_ICONINFORMATION);
  }
  return kExitDone;
}

}  // namespace

int RunRemoval(const std::string& command_line, const std::function<void()>& after_point) {
  std::optional<RemovalOptions> options = ParseRemovalArguments(ArgumentsOf(command_line));
  Output output(options && options->quiet);
  if (!options) {
    output.Say(TextOf(TextId::kUsage), MB_ICONINFORMATION);
    return kExitUsage;
  }
  return Run(*options, output, after_point);
}

}  // namespace removal
