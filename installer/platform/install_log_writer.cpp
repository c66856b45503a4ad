#include "installer/platform/install_log_writer.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <new>
#include <string_view>
#include <vector>

#include "installer/platform/before_image_capture.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"

namespace platform {
namespace {

// Enable reads the whole existing file through; a log never comes near this size, anything
// larger is not a log and is refused rather than read.
constexpr DWORD kLargestExistingLog = 64u * 1024u * 1024u;

// What appending to an existing file needs to know of it: its actions, and whether it is
// empty or its last line is unfinished (a torn write, ended before the first new record).
struct ExistingLog {
  InstallLogContents contents;
  bool empty = true;
  bool ends_with_line_break = false;
};

// The file just opened, read a block at a time from its start, so that only its open actions
// and the ids of the others are held (a big installation's log is mostly closed actions).
DWORD ReadExistingLog(HANDLE file, ExistingLog& existing) {
  InstallLogParser parser(LogDetail::kActions);
  std::string last_bytes;  // the file's last two bytes read so far
  DWORD error = ReadOpenFileInBlocks(
      file,
      [&](std::string_view block) {
        parser.Add(block);
        last_bytes += block.substr(block.size() - std::min<std::size_t>(block.size(), 2));
        last_bytes.erase(0, last_bytes.size() - std::min<std::size_t>(last_bytes.size(), 2));
        existing.empty = false;
        return true;
      },
      kLargestExistingLog);
  if (error != ERROR_SUCCESS) return error;
  existing.ends_with_line_break = last_bytes == "\r\n";
  existing.contents = parser.Finish();
  return ERROR_SUCCESS;
}

std::string CurrentLogTime() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return FormatLogTime(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
}

std::string IdText(std::uint32_t id) { return std::to_string(id); }

// A self-registration: what it leaves is the file it registers, in place before it begins.
bool IsRegistration(const std::string& key) {
  std::vector<BeforeSubject> subjects = InstalledSubjectsOf(key, "");
  return !subjects.empty() && subjects.front().kind == SubjectKind::kFile;
}

// A profile entry's action images its file without a copy: the entry's own image puts the
// entry back.
bool ImagesFilesWithoutCopies(const std::string& key, const std::string& data) {
  std::vector<BeforeSubject> subjects = BeforeSubjectsOf(key, data);
  return std::any_of(subjects.begin(), subjects.end(), [](const BeforeSubject& subject) {
    return subject.kind == SubjectKind::kProfileEntry;
  });
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  if (!GetFileInformationByHandle(a, &first) || !GetFileInformationByHandle(b, &second)) {
    return false;
  }
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// SetFilePointer, with its failure told apart from a position whose low part is all ones.
bool MoveFilePointer(HANDLE file, DWORD method, DWORD& low, LONG& high) {
  SetLastError(NO_ERROR);
  low = SetFilePointer(file, static_cast<LONG>(low), &high, method);
  return low != INVALID_SET_FILE_POINTER || GetLastError() == NO_ERROR;
}

// Whether a write must be on the disk before the logging call returns. Records that come
// before a change (a BEGIN with its before-images, a backup taken late, the start, move and
// end of logging) are; records that close or tell about what was done are only written: a
// killed process leaves them in the file all the same, and the next flushed write takes them
// to the disk. Losing them in a power cut leaves an action begun and not closed, which the
// removal program undoes like the action of a writer killed in the middle.
enum class Durability { kFlushed, kWritten };

// Writes bytes at the end of the file in one WriteFile and, when asked, flushes them to the
// disk. A write or flush that fails is taken back by cutting the file to its length before, so
// a failed record never leaves half a line for the next one to run into. Answers 0, or the
// error; sets lost_tail when even the cut failed and the file's end is no longer known.
long AppendAndFlush(HANDLE file, const std::string& bytes, Durability durability, bool& lost_tail) {
  DWORD end_low = 0;
  LONG end_high = 0;
  if (!MoveFilePointer(file, FILE_END, end_low, end_high)) return LastErrorOr(ERROR_SEEK);
  DWORD written = 0;
  long error = 0;
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    error = LastErrorOr(ERROR_WRITE_FAULT);
  } else if (durability == Durability::kFlushed && !FlushFileBuffers(file)) {
    error = LastErrorOr(ERROR_WRITE_FAULT);
  }
  if (error != 0) {
    lost_tail = !MoveFilePointer(file, FILE_BEGIN, end_low, end_high) || !SetEndOfFile(file);
  }
  return error;
}

// An action whose before-images could not be taken: the error of the read and what it was of.
struct Refusal {
  long error;
  std::string text;
};

std::string RefusalText(const UnreadableSubject& unreadable) {
  return unreadable.subject +
         " cannot be read, so the install log cannot record it before it is changed: " +
         SystemErrorText(unreadable.error);
}

struct HeldAction {
  std::uint32_t id;
  std::string key;
  std::string data;
  // False while the BEGIN could not be written: it goes out, with the before-images, in front
  // of the next record, so that a caller who goes on after the failure still finds its action
  // on record.
  bool recorded;
  std::vector<BeforeImage> before;
  // What a registration action registers, as it lies there when the action begins.
  std::vector<BeforeImage> installed;
};

std::string ImageRecord(unsigned depth, LogRecordKind kind, std::uint32_t id,
                        std::vector<std::string> image_fields) {
  std::vector<std::string> fields{IdText(id)};
  for (std::string& field : image_fields) fields.push_back(std::move(field));
  return EncodeLogRecord(depth, kind, fields);
}

std::string InstalledRecords(unsigned depth, std::uint32_t id,
                             const std::vector<BeforeImage>& images) {
  std::string records;
  for (const BeforeImage& image : images)
    records += ImageRecord(depth, LogRecordKind::kInstalled, id, EncodeInstalledImage(image));
  return records;
}

// The BEGIN of an action at its depth and the BEFORE records inside it.
std::string OpeningRecords(unsigned depth, const HeldAction& action) {
  std::string records =
      EncodeLogRecord(depth, LogRecordKind::kBegin, {IdText(action.id), action.key, action.data});
  for (const BeforeImage& image : action.before)
    records += ImageRecord(depth + 1, LogRecordKind::kBefore, action.id, EncodeBeforeImage(image));
  return records + InstalledRecords(depth + 1, action.id, action.installed);
}

void DeleteBackupFolder(const std::string& folder) {
  WIN32_FIND_DATAA found;
  UniqueFind find(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (find) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::string file = folder + "\\" + found.cFileName;
      SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(file.c_str());
    } while (FindNextFileA(find.get(), &found));
  }
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

struct InstallLogWriter::State {
  UniqueFile file;               // none while logging is off
  std::vector<HeldAction> open;  // innermost last
  std::uint32_t next_id = 1;
  // Where the backups of before-images go: beside the log that logging started on, kept
  // through moves and after Disable, so that a finished installation can discard them.
  std::string backup_folder;
  // The error of a failed write whose bytes could not be taken back: the file's end is unknown,
  // so nothing more is written to it until logging moves or stops.
  long lost_tail_error = 0;
  // The actions refused because their before-images could not be taken, by id. Such an action
  // is held open like any other, so that the caller's CommitAction or AbortAction closes it
  // and not the action around it, but nothing of it is ever written: no BEGIN and no record
  // naming it, in this file or a later one. Kept after it is closed, for RecordInstalled.
  std::map<std::uint32_t, Refusal> refusals;
  std::string failure_text;  // LastFailureText

  bool logging() const { return static_cast<bool>(file); }

  // The answer of a logging call: no exception leaves the journal, a full memory included. The
  // failure text of the call before goes: it told of that call.
  template <typename Call>
  long Guarded(Call call) {
    failure_text.clear();
    try {
      return call();
    } catch (const std::bad_alloc&) {
      return ERROR_NOT_ENOUGH_MEMORY;
    }
  }

  const Refusal* RefusalOf(std::uint32_t id) const {
    auto found = refusals.find(id);
    return found == refusals.end() ? nullptr : &found->second;
  }
  bool InFile(const HeldAction& action) const { return !RefusalOf(action.id); }

  // The depth in the file of the first count open actions: those of them that are in it.
  unsigned DepthOf(std::size_t count) const {
    return static_cast<unsigned>(std::count_if(open.begin(), open.begin() + count,
                                               [&](const HeldAction& a) { return InFile(a); }));
  }
  unsigned depth() const { return DepthOf(open.size()); }

  // The innermost open action that is in the file, which records within an action name.
  const HeldAction* InnermostInFile() const {
    for (auto action = open.rbegin(); action != open.rend(); ++action)
      if (InFile(*action)) return &*action;
    return nullptr;
  }

  // The answer, and the failure text, of a call that would write for a refused action.
  long Refused(const Refusal& refusal) {
    failure_text = refusal.text;
    return refusal.error;
  }

  // The BEGIN records still owed, then the given records, in one write. Owed BEGINs are
  // always flushed.
  long Write(const std::string& records, Durability durability) {
    if (lost_tail_error != 0) return lost_tail_error;
    std::string bytes;
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (!open[i].recorded && InFile(open[i])) {
        bytes += OpeningRecords(DepthOf(i), open[i]);
        durability = Durability::kFlushed;
      }
    }
    bytes += records;
    bool lost_tail = false;
    long error = AppendAndFlush(file.get(), bytes, durability, lost_tail);
    if (lost_tail) lost_tail_error = error;
    if (error != 0) return error;
    for (HeldAction& action : open) action.recorded = true;
    return 0;
  }

  long CloseInnermost(LogRecordKind kind) {
    if (!logging()) return 0;
    if (open.empty()) return ERROR_INVALID_FUNCTION;
    const HeldAction& action = open.back();
    if (const Refusal* refusal = RefusalOf(action.id)) {
      // Closed all the same. An abort is the truth (no change, nothing to record); a commit
      // names a change that is on no record, and says so again.
      long answer = kind == LogRecordKind::kCommit ? Refused(*refusal) : 0;
      open.pop_back();
      return answer;
    }
    // A committed value is on record as written, in the same write as the COMMIT: the removal
    // program takes it back only while nobody has changed it since.
    std::string records;
    if (kind == LogRecordKind::kCommit && !IsRegistration(action.key))
      records =
          InstalledRecords(depth(), action.id, CaptureInstalledImages(action.key, action.data));
    records += EncodeLogRecord(depth() - 1, kind, {IdText(action.id)});
    long error = Write(records, Durability::kWritten);
    if (error == 0) open.pop_back();
    return error;
  }

  long Message(LogRecordKind kind, const std::string& heading, const std::string& context,
               const std::string& text) {
    if (!logging()) return 0;
    const HeldAction* within = InnermostInFile();
    return Write(EncodeLogRecord(depth(), kind,
                                 {heading, within ? context : std::string(),
                                  within ? IdText(within->id) : std::string(), text}),
                 Durability::kWritten);
  }
};

InstallLogWriter::InstallLogWriter() : state_(std::make_unique<State>()) {}
InstallLogWriter::~InstallLogWriter() = default;

long InstallLogWriter::Enable(const std::string& path) {
  return state_->Guarded([&]() -> long {
    State& s = *state_;
    UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return LastErrorOr(ERROR_OPEN_FAILED);
    // Logging already goes to this file: nothing starts, nothing moves.
    if (s.logging() && SameFile(s.file.get(), file.get())) return 0;

    ExistingLog existing;
    if (DWORD error = ReadExistingLog(file.get(), existing)) return static_cast<long>(error);
    const InstallLogContents& contents = existing.contents;
    // Appending to a file of another kind or version would make it neither.
    bool starts_a_log = contents.format == LogFormat::kNoRecords && contents.sound();
    if (contents.format != LogFormat::kSupported && !starts_a_log) return ERROR_BAD_FORMAT;

    // Ids stay unique within the file: new ones start above every id it holds, and an open
    // action whose id the file already uses for another action takes a new one.
    if (contents.HighestActionId() == UINT32_MAX) return ERROR_BAD_FORMAT;  // no id left
    std::uint32_t next_id = std::max(s.next_id, contents.HighestActionId() + 1);
    std::vector<HeldAction> carried = s.open;
    for (HeldAction& action : carried) {
      if (!s.InFile(action)) continue;  // in no file: its id clashes with none
      const LogAction* same = contents.FindAction(action.id);
      bool continues = same && same->state == LogActionState::kOpen && same->key == action.key &&
                       same->data == action.data;
      if (contents.UsesActionId(action.id) && !continues) action.id = next_id++;
      action.recorded = true;
    }

    std::string records;
    if (!existing.empty && !existing.ends_with_line_break) records += "\r\n";
    if (contents.format == LogFormat::kNoRecords) {
      records += EncodeLogRecord(
          0, LogRecordKind::kHeader,
          {std::to_string(kInstallLogMajorVersion), std::to_string(kInstallLogMinorVersion)});
    }
    records += EncodeLogRecord(0, LogRecordKind::kEnable,
                               {path, std::to_string(GetCurrentProcessId()), CurrentLogTime()});
    unsigned resumed = 0;
    for (const HeldAction& action : carried) {
      if (!s.InFile(action)) continue;
      records += EncodeLogRecord(resumed++, LogRecordKind::kResume,
                                 {IdText(action.id), action.key, action.data});
    }
    bool lost_tail = false;
    if (long error = AppendAndFlush(file.get(), records, Durability::kFlushed, lost_tail))
      return error;

    long moved = 0;
    if (s.logging())
      moved = s.Write(EncodeLogRecord(0, LogRecordKind::kMoved, {path}), Durability::kFlushed);
    if (!s.logging()) s.backup_folder = BackupFolderOf(path);
    s.file = std::move(file);
    s.open = std::move(carried);
    s.next_id = next_id;
    s.lost_tail_error = 0;
    return moved;
  });
}

long InstallLogWriter::Disable() {
  return state_->Guarded([&]() -> long {
    State& s = *state_;
    if (!s.logging()) return 0;
    long error = s.Write(EncodeLogRecord(0, LogRecordKind::kDisable, {CurrentLogTime()}),
                         Durability::kFlushed);
    s.file.reset();
    s.open.clear();
    s.lost_tail_error = 0;
    return error;
  });
}

long InstallLogWriter::NewAction(const std::string& key, const std::string& data,
                                 BeginDurability durability, FileLook files_look) {
  return state_->Guarded([&]() -> long {
    State& s = *state_;
    if (!s.logging()) return 0;
    // What the change will replace is saved and on record before the caller may make it.
    HeldAction action{s.next_id++, key, data, false, {}, {}};
    BeforeImageCapture captured =
        CaptureBeforeImages(key, data, s.backup_folder, action.id, files_look);
    if (captured.unreadable) {
      // An image that says "absent" of something that is there would have a rollback delete
      // it: the action is refused, and never written, not even later.
      const Refusal& refusal = s.refusals[action.id] = {
          static_cast<long>(captured.unreadable->error), RefusalText(*captured.unreadable)};
      s.open.push_back(std::move(action));
      return s.Refused(refusal);
    }
    action.before = std::move(captured.images);
    // The file is in place before it is registered: what is loaded or started to take the
    // registration back must be that file.
    if (IsRegistration(key)) action.installed = CaptureInstalledImages(key, data);
    long error = s.Write(OpeningRecords(s.depth(), action), durability == BeginDurability::kOnDisk
                                                                ? Durability::kFlushed
                                                                : Durability::kWritten);
    action.recorded = error == 0;
    s.open.push_back(std::move(action));
    return error;
  });
}

long InstallLogWriter::CommitAction() {
  return state_->Guarded([&] { return state_->CloseInnermost(LogRecordKind::kCommit); });
}

long InstallLogWriter::AbortAction() {
  return state_->Guarded([&] { return state_->CloseInnermost(LogRecordKind::kAbort); });
}

long InstallLogWriter::AddActionNote(const std::string& text) {
  return state_->Guarded([&]() -> long {
    State& s = *state_;
    if (!s.logging()) return 0;
    if (s.open.empty()) return ERROR_INVALID_FUNCTION;
    if (const Refusal* refusal = s.RefusalOf(s.open.back().id)) return s.Refused(*refusal);
    return s.Write(
        EncodeLogRecord(s.depth(), LogRecordKind::kActionNote, {IdText(s.open.back().id), text}),
        Durability::kWritten);
  });
}

long InstallLogWriter::LogNote(const std::string& text) {
  return state_->Guarded([&]() -> long {
    State& s = *state_;
    if (!s.logging()) return 0;
    return s.Write(EncodeLogRecord(s.depth(), LogRecordKind::kNote, {text}), Durability::kWritten);
  });
}

long InstallLogWriter::LogWarning(const std::string& heading, const std::string& context,
                                  const std::string& text) {
  return state_->Guarded(
      [&] { return state_->Message(LogRecordKind::kWarning, heading, context, text); });
}

long InstallLogWriter::LogError(const std::string& heading, const std::string& context,
                                const std::string& text) {
  return state_->Guarded(
      [&] { return state_->Message(LogRecordKind::kError, heading, context, text); });
}

long InstallLogWriter::DiscardBackups() {
  return state_->Guarded([&]() -> long {
    const std::string& folder = state_->backup_folder;
    if (folder.empty()) return 0;
    DeleteBackupFolder(folder);
    return GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES ? 0 : ERROR_ACCESS_DENIED;
  });
}

long InstallLogWriter::TakeMissingBackups() {
  return state_->Guarded([&]() -> long {
    State& s = *state_;
    if (!s.logging() || s.open.empty()) return 0;
    HeldAction& action = s.open.back();
    if (ImagesFilesWithoutCopies(action.key, action.data)) return 0;
    // Only the copy is taken now: the image keeps what the file was when the action began.
    std::vector<BeforeImage> completed = action.before;
    std::string records;
    std::size_t files = 0;
    for (BeforeImage& image : completed) {
      if (image.kind != BeforeKind::kFile) continue;
      // The name NewAction gave the copy of this file: one per file of the action.
      const std::string backup = BackupFileName(s.backup_folder, action.id, ++files);
      if (!image.existed || !image.backup.empty()) continue;
      std::optional<std::string> digest = TakeBackup(image.path, backup);
      if (!digest) continue;
      image.backup = backup;
      image.digest = std::move(*digest);
      records +=
          ImageRecord(s.depth(), LogRecordKind::kBefore, action.id, EncodeBeforeImage(image));
    }
    if (records.empty()) return 0;
    long error = s.Write(records, Durability::kFlushed);
    if (error == 0) action.before = std::move(completed);
    return error;
  });
}

long InstallLogWriter::RecordInstalled(std::uint32_t action_id, const std::string& key,
                                       const std::string& data) {
  return state_->Guarded([&]() -> long {
    State& s = *state_;
    if (!s.logging()) return 0;
    if (const Refusal* refusal = s.RefusalOf(action_id)) return s.Refused(*refusal);
    std::vector<BeforeImage> images = CaptureInstalledImages(key, data);
    if (images.empty()) return 0;
    return s.Write(InstalledRecords(s.depth(), action_id, images), Durability::kWritten);
  });
}

std::uint32_t InstallLogWriter::LastActionId() const {
  return state_->logging() ? state_->next_id - 1 : 0;
}

std::optional<bool> InstallLogWriter::FileFoundBefore(const std::string& path) const {
  if (!state_->logging() || state_->open.empty()) return std::nullopt;
  for (const BeforeImage& image : state_->open.back().before) {
    if (image.kind == BeforeKind::kFile && image.path == path)
      return image.existed && !(image.attributes & FILE_ATTRIBUTE_DIRECTORY);
  }
  return std::nullopt;
}

bool InstallLogWriter::WithinAction() const { return !state_->open.empty(); }

const std::string& InstallLogWriter::LastFailureText() const { return state_->failure_text; }

InstallLogWriter& ProcessInstallLog() {
  static InstallLogWriter writer;
  return writer;
}

}  // namespace platform
