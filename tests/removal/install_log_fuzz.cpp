// The install log reader and the removal plan on any bytes, as the removal program meets a log:
// the bytes are read, and a rollback and an uninstall are planned from what was read (the
// program plans only from a sound log, but the plan must hold for any). Each input is read as it
// is and again with its checksums made right, so that changes behind a checksum are tried too.
// Besides the sanitizers' own findings, a broken promise aborts:
// - every problem, record and torn line names a line of the file by its number (and first
//   byte), in file order; the problems are described one a line, with no CR or NUL;
// - each action is made of its own records: its BEGIN or RESUME, its notes, its before-images,
//   the record that closed it and the UNDONE that names it, and no kept record names another;
// - the kept records, written again, read back as the same records and actions, with no problem;
// - a before-image that reads has one spelling: encoded again it gives the same fields;
// - a plan takes each action still to undo once, newest first, and nothing else; it puts back
//   the last image of each thing, once, and an uninstall only what was not there before.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "installer/platform/before_image.h"
#include "installer/platform/content_digest.h"
#include "installer/platform/install_log_format.h"
#include "installer/text/path_text.h"
#include "removal/log_trust.h"
#include "removal/removal_plan.h"
#include "tests/support/fuzz_promise.h"

namespace {

using fuzzing::Require;
using platform::BeforeImage;
using platform::InstallLogContents;
using platform::LogAction;
using platform::LogActionState;
using platform::LogFormat;
using platform::LogRecord;
using platform::LogRecordKind;
using removal::ActionUndo;
using removal::Reason;
using removal::RemovalMode;
using removal::StepKind;
using removal::UndoStep;

// The first byte of each line: a line ends after each LF, and bytes after the last LF are a
// line too.
std::vector<std::size_t> LineStarts(std::string_view bytes) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < bytes.size();) {
    starts.push_back(at);
    std::size_t feed = bytes.find('\n', at);
    at = feed == std::string_view::npos ? bytes.size() : feed + 1;
  }
  return starts;
}

LogRecordKind KindOfTag(std::string_view tag) {
  for (int kind = 0; kind < static_cast<int>(LogRecordKind::kUnknown); ++kind) {
    if (platform::TagOf(static_cast<LogRecordKind>(kind)) == tag)
      return static_cast<LogRecordKind>(kind);
  }
  return LogRecordKind::kUnknown;
}

bool NamesLine(const std::vector<std::size_t>& starts, std::size_t line, std::size_t offset) {
  return line >= 1 && line <= starts.size() && starts[line - 1] == offset;
}

void CheckLines(std::string_view bytes, const InstallLogContents& log) {
  const std::vector<std::size_t> starts = LineStarts(bytes);
  std::size_t previous = 0;
  for (const platform::LogProblem& problem : log.problems) {
    Require(NamesLine(starts, problem.line, problem.offset), "a problem names its line");
    Require(problem.line > previous, "one problem a line, in file order");
    Require(!problem.message.empty(), "a problem says what is wrong");
    previous = problem.line;
  }
  previous = 0;
  for (const LogRecord& record : log.records) {
    Require(NamesLine(starts, record.line, record.offset), "a record names its line");
    Require(record.line > previous, "records in file order");
    std::string_view line = bytes.substr(record.offset);
    Require(line.substr(std::min(line.find_first_not_of(' '), line.size())).starts_with(record.tag),
            "the record's tag begins its line");
    Require(record.kind == KindOfTag(record.tag), "the kind is the tag's");
    previous = record.line;
  }
  previous = 0;
  for (std::size_t torn : log.torn_lines) {
    Require(torn > previous && torn <= starts.size(), "torn lines are lines, in file order");
    previous = torn;
  }
  Require(log.torn_last == (!log.torn_lines.empty() && log.torn_lines.back() == starts.size()),
          "the last line is torn exactly when it is among the torn lines");

  std::string described = platform::DescribeProblems(log);
  std::size_t lines = 0;
  for (char c : described) {
    Require(c != '\r' && c != '\0', "the problems hold no CR or NUL for a person to see");
    lines += c == '\n';
  }
  Require(lines == log.problems.size(), "one line per problem");
}

void CheckFormat(const InstallLogContents& log) {
  if (log.format == LogFormat::kSupported) {
    Require(!log.records.empty() && log.records[0].kind == LogRecordKind::kHeader &&
                log.major_version == platform::kInstallLogMajorVersion,
            "a readable log begins with its header");
    return;
  }
  Require(log.records.empty() && log.actions.empty(), "nothing is read of an unreadable file");
  Require(log.format == LogFormat::kNoRecords || !log.problems.empty(),
          "a file that is not a readable log says why");
}

// Each action is made of the records that name it.
void CheckActions(const InstallLogContents& log) {
  std::unordered_map<std::string, const LogAction*> by_id;
  std::uint32_t highest = 0;
  for (std::size_t i = 0; i < log.actions.size(); ++i) {
    const LogAction& action = log.actions[i];
    Require(action.id != 0 && log.FindAction(action.id) == &action, "action ids are unique");
    const LogAction* parent = action.parent ? log.FindAction(action.parent) : nullptr;
    Require(action.parent == 0 || (parent && parent < &action), "a parent was opened before");
    by_id[std::to_string(action.id)] = &action;
    highest = std::max(highest, action.id);
  }
  Require(log.HighestActionId() == highest, "the highest id is the highest");

  struct Made {
    const LogRecord* opened = nullptr;
    std::size_t closes = 0;
    bool committed = false;
    std::vector<std::string> notes;
    std::vector<std::vector<std::string>> before;
    bool undone = false;
  };
  std::unordered_map<const LogAction*, Made> made;
  for (const LogRecord& record : log.records) {
    bool names_action = record.kind == LogRecordKind::kBegin ||
                        record.kind == LogRecordKind::kResume ||
                        record.kind == LogRecordKind::kCommit ||
                        record.kind == LogRecordKind::kAbort ||
                        record.kind == LogRecordKind::kActionNote ||
                        record.kind == LogRecordKind::kBefore ||
                        record.kind == LogRecordKind::kUndone;
    if (record.kind == LogRecordKind::kWarning || record.kind == LogRecordKind::kError) {
      Require(record.fields.at(2).empty() || by_id.count(record.fields.at(2)),
              "a warning or error names an action of the file or none");
    }
    if (!names_action) continue;
    auto action = by_id.find(record.fields.at(0));
    Require(action != by_id.end(), "a record of an action names an action of the file");
    Made& parts = made[action->second];
    switch (record.kind) {
      case LogRecordKind::kBegin:
      case LogRecordKind::kResume:
        if (!parts.opened) parts.opened = &record;
        break;
      case LogRecordKind::kCommit:
      case LogRecordKind::kAbort:
        ++parts.closes;
        parts.committed = record.kind == LogRecordKind::kCommit;
        break;
      case LogRecordKind::kActionNote:
        parts.notes.push_back(record.fields.at(1));
        break;
      case LogRecordKind::kBefore:
        parts.before.emplace_back(record.fields.begin() + 1, record.fields.end());
        break;
      default:
        parts.undone = true;
    }
  }
  for (const LogAction& action : log.actions) {
    const Made& parts = made[&action];
    Require(parts.opened != nullptr, "an action was opened by a record");
    Require(parts.opened->kind == (action.begun_elsewhere ? LogRecordKind::kResume
                                                          : LogRecordKind::kBegin),
            "an action begun elsewhere is opened by a RESUME, any other by its BEGIN");
    Require(parts.opened->fields.at(1) == action.key && parts.opened->fields.at(2) == action.data,
            "an action has the key and data it was opened with");
    Require(parts.closes == (action.state == LogActionState::kOpen ? 0u : 1u),
            "a closed action was closed once, an open one never");
    Require(action.state != LogActionState::kCommitted || parts.committed, "committed by COMMIT");
    Require(action.state != LogActionState::kAborted || !parts.committed, "aborted by ABORT");
    Require(parts.notes == action.notes, "an action's notes are its NOTE records");
    Require(parts.before == action.before, "an action's before-images are its BEFORE records");
    Require(parts.undone == action.undone, "undone exactly when an UNDONE names it");
  }
}

bool SameAction(const LogAction& a, const LogAction& b) {
  return a.id == b.id && a.key == b.key && a.data == b.data && a.state == b.state &&
         a.parent == b.parent && a.begun_elsewhere == b.begun_elsewhere && a.notes == b.notes &&
         a.before == b.before && a.undone == b.undone;
}

// The kept records are a sound log by themselves: a record that breaks the rules is left out
// and has no effect.
void CheckWrittenAgain(const InstallLogContents& log) {
  if (log.format != LogFormat::kSupported) return;
  std::string bytes;
  for (const LogRecord& record : log.records)
    bytes += platform::EncodeLogRecord(0, record.tag, record.fields);
  InstallLogContents again = platform::ParseInstallLog(bytes);
  Require(again.format == LogFormat::kSupported && again.sound() && again.torn_lines.empty(),
          "the kept records, written again, read with no problem");
  Require(again.records.size() == log.records.size(), "the same records read back");
  for (std::size_t i = 0; i < log.records.size(); ++i) {
    Require(again.records[i].kind == log.records[i].kind &&
                again.records[i].tag == log.records[i].tag &&
                again.records[i].fields == log.records[i].fields,
            "the same records read back");
  }
  Require(again.actions.size() == log.actions.size(), "the same actions read back");
  for (std::size_t i = 0; i < log.actions.size(); ++i)
    Require(SameAction(again.actions[i], log.actions[i]), "the same actions read back");
}

void CheckImages(const LogAction& action) {
  // The writer's reading of action data takes any key and data.
  platform::BeforeSubjectsOf(action.key, action.data);
  for (const std::vector<std::string>& fields : action.before) {
    std::optional<BeforeImage> image = platform::DecodeBeforeImage(fields);
    if (!image) continue;
    // A 1.1 writer's file image has no digest field: it is written again with an empty one.
    std::vector<std::string> spelled = fields;
    if (image->kind == platform::BeforeKind::kFile && image->existed && image->digest.empty() &&
        fields.size() == 9)
      spelled.emplace_back();
    Require(platform::EncodeBeforeImage(*image) == spelled, "a before-image has one spelling");
    if (image->kind == platform::BeforeKind::kKey || image->kind == platform::BeforeKind::kValue) {
      std::optional<platform::HiveAndPath> split = platform::SplitKeyName(image->path);
      Require(!split || (split->hive >= 0x80000000u && split->hive <= 0x80000003u &&
                         image->path.ends_with(split->path)),
              "a key name splits into one of the four hives and the path below it");
    }
  }
}

using platform::SameSubject;

void CheckStep(const UndoStep& step, const LogAction& action, RemovalMode mode,
               const std::vector<BeforeImage>& images) {
  Require((step.kind == StepKind::kCannotUndo) == (step.reason != Reason::kNone),
          "a step left undone says why, and only such a step");
  bool aborted = action.state == LogActionState::kAborted;
  Require(!aborted || step.kind == StepKind::kPutBack || step.kind == StepKind::kRegisterDll ||
              step.kind == StepKind::kRegisterExe || step.kind == StepKind::kDeleteProgManItem ||
              step.kind == StepKind::kDeleteProgManGroup ||
              step.kind == StepKind::kRemoveMadeProfileFile ||
              step.reason == Reason::kUnreadableImage || step.reason == Reason::kForeignBackup ||
              step.reason == Reason::kProgManNotTold || step.reason == Reason::kProgManReplaced ||
              step.reason == Reason::kRemoteNotRegisteredAgain,
          "of an aborted action only its before-images are put back");
  switch (step.kind) {
    case StepKind::kPutBack: {
      Require(
          step.path == step.image.path || (step.image.kind == platform::BeforeKind::kProfileEntry &&
                                           step.path.starts_with(step.image.path)),
          "a put-back names the thing it puts back");
      const BeforeImage* last = nullptr;
      for (const BeforeImage& image : images)
        if (SameSubject(image, step.image)) last = &image;
      Require(last && *last == step.image, "the last before-image of a thing is put back");
      Require(mode == RemovalMode::kRollback || !step.image.existed ||
                  ((step.image.kind == platform::BeforeKind::kValue ||
                    step.image.kind == platform::BeforeKind::kProfileEntry) &&
                   step.installed),
              "an uninstall puts back only what was not there before, or a value or profile "
              "entry written over");
      break;
    }
    case StepKind::kUnregisterDll:
      Require(text::SameIgnoringCase(action.key, "DllSelfRegister"), "DLLs are unregistered");
      break;
    case StepKind::kUnregisterExe:
      Require(text::SameIgnoringCase(action.key, "ExeSelfRegister"), "programs are unregistered");
      break;
    case StepKind::kUnregisterRemote:
      Require(text::SameIgnoringCase(action.key, "RemoteRegister"),
              "remote servers are unregistered");
      break;
    case StepKind::kRegisterDll:
    case StepKind::kRegisterExe:
      Require(mode == RemovalMode::kRollback &&
                  std::any_of(images.begin(), images.end(),
                              [](const BeforeImage& image) {
                                return image.kind == platform::BeforeKind::kFile && image.existed;
                              }),
              "a rollback registers again only a file it puts back");
      break;
    case StepKind::kLowerSharedCount:
      Require(mode == RemovalMode::kUninstall && text::SameIgnoringCase(action.key, "SharedFile"),
              "an uninstall lowers the counts of shared files");
      break;
    case StepKind::kRemoveMadeProfileFile:
      Require(text::SameIgnoringCase(action.key, "ProfileEntry") &&
                  std::any_of(images.begin(), images.end(),
                              [&](const BeforeImage& image) {
                                return image.kind == platform::BeforeKind::kFile &&
                                       !image.existed && image.path == step.path;
                              }),
              "only a profile file that an entry's action found absent is taken away");
      break;
    case StepKind::kRemoveEmptyDirectory:
      Require(text::SameIgnoringCase(action.key, "CreateDir") && action.before.empty(),
              "only a directory made with no before-image goes when empty");
      break;
    case StepKind::kDeleteProgManItem:
    case StepKind::kDeleteProgManGroup: {
      const platform::BeforeKind kind = step.kind == StepKind::kDeleteProgManItem
                                            ? platform::BeforeKind::kProgManItem
                                            : platform::BeforeKind::kProgManGroup;
      Require(step.image.kind == kind && !step.image.existed && !step.image.unknown &&
                  std::find(images.begin(), images.end(), step.image) != images.end(),
              "only a group or item that was not there before is deleted");
      break;
    }
    case StepKind::kCannotUndo:
      break;
  }
}

void CheckPlan(const InstallLogContents& log, RemovalMode mode) {
  std::vector<ActionUndo> plan = removal::PlanRemoval(log, mode);
  std::size_t to_undo = 0;
  for (const LogAction& action : log.actions) {
    to_undo += !action.undone &&
               (mode == RemovalMode::kRollback || action.state != LogActionState::kAborted);
  }
  Require(plan.size() == to_undo, "every action still to undo is planned");
  const LogAction* newer = log.actions.data() + log.actions.size();
  for (const ActionUndo& undo : plan) {
    const LogAction* action = log.FindAction(undo.id);
    Require(action && action < newer, "a plan takes actions of the log once, newest first");
    newer = action;
    Require(undo.key == action->key && undo.data == action->data, "a plan names what it undoes");
    std::vector<BeforeImage> images;
    for (const std::vector<std::string>& fields : action->before)
      if (std::optional<BeforeImage> image = platform::DecodeBeforeImage(fields))
        images.push_back(*image);
    for (std::size_t i = 0; i < undo.steps.size(); ++i) {
      CheckStep(undo.steps[i], *action, mode, images);
      for (std::size_t j = 0; j < i; ++j) {
        Require(undo.steps[i].kind != StepKind::kPutBack ||
                    undo.steps[j].kind != StepKind::kPutBack ||
                    !SameSubject(undo.steps[i].image, undo.steps[j].image),
                "each thing is put back once");
      }
    }
  }
}

// The copies the writer can have taken: in the backup folder of a log it logged into (an
// ENABLE record's), named after the image's own action.
bool WriterCouldHaveTaken(const InstallLogContents& log, const LogAction& action,
                          const std::string& backup) {
  for (const platform::LogRecord& record : log.records) {
    if (record.kind != platform::LogRecordKind::kEnable || record.fields.empty()) continue;
    // The name of the action's n-th file copy, n read back from the name: the digits after
    // the last dot before the extension, or none for the first.
    const std::string stem = backup.size() > 4 ? backup.substr(0, backup.size() - 4) : "";
    const std::string last = stem.substr(stem.find_last_of('.') + 1);
    std::size_t file = 1;
    if (!last.empty() && last.size() < 9 &&
        std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; }))
      file = std::stoul(last);
    if (text::SameIgnoringCase(
            platform::BackupFileName(platform::BackupFolderOf(record.fields[0]), action.id, file),
            backup))
      return true;
  }
  return false;
}

void CheckBackups(const InstallLogContents& log) {
  std::vector<std::string> named;
  for (const LogAction& action : log.actions)
    for (const std::vector<std::string>& fields : action.before)
      if (std::optional<BeforeImage> image = platform::DecodeBeforeImage(fields))
        if (!image->backup.empty() && WriterCouldHaveTaken(log, action, image->backup))
          named.push_back(image->backup);
  std::vector<std::string> backups = removal::BackupsOf(log);
  for (std::size_t i = 0; i < backups.size(); ++i) {
    Require(std::find(named.begin(), named.end(), backups[i]) != named.end(),
            "a backup is one that a before-image names where the writer puts its copies");
    for (std::size_t j = 0; j < i; ++j) Require(backups[i] != backups[j], "each backup once");
  }
  for (const std::string& backup : named)
    Require(std::find(backups.begin(), backups.end(), backup) != backups.end(),
            "every such backup is among them");
}

// The bytes with each line's checksum made right, so that the fuzzer's changes to a record get
// past its checksum to the rules behind it: a line whose text after its last TAB begins with '~'
// gets the checksum of the bytes before that TAB.
std::string Resigned(std::string_view bytes) {
  std::string resigned;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::string_view line = bytes.substr(start, end - start);
    std::string_view body = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
    std::size_t tab = body.rfind('\t');
    if (tab != std::string_view::npos && body.substr(tab + 1).starts_with('~')) {
      char checksum[16];
      std::snprintf(checksum, sizeof checksum, "\t~%08x",
                    static_cast<unsigned>(platform::Crc32(body.substr(0, tab))));
      resigned.append(body.substr(0, tab)).append(checksum).append(line.substr(body.size()));
    } else {
      resigned.append(line);
    }
    if (end < bytes.size()) resigned += '\n';
    start = end + 1;
  }
  return resigned;
}

// The log as closed, vouched for whole, is trusted; with anything but the removal program's
// marks after the vouched part, it is not; with no entry only a rollback goes on.
void CheckTrust(std::string_view bytes, const InstallLogContents& log) {
  const removal::LogVouch whole{static_cast<std::uint32_t>(bytes.size()),
                                platform::DigestOfBytes(bytes)};
  for (RemovalMode mode : {RemovalMode::kRollback, RemovalMode::kUninstall})
    Require(removal::JudgeLog(bytes, log, whole, mode) == removal::LogTrust::kTrusted,
            "the log as vouched for is trusted");
  Require(removal::JudgeLog(bytes, log, std::nullopt, RemovalMode::kUninstall) ==
              removal::LogTrust::kNoEntry,
          "an uninstall needs an entry");
  // The last record that is not a mark, vouched for only up to its line.
  for (auto record_it = log.records.rbegin(); record_it != log.records.rend(); ++record_it) {
    const platform::LogRecord& record = *record_it;
    if (record.kind == platform::LogRecordKind::kUndone ||
        record.kind == platform::LogRecordKind::kCount)
      continue;
    const removal::LogVouch before_it{static_cast<std::uint32_t>(record.offset),
                                      platform::DigestOfBytes(bytes.substr(0, record.offset))};
    Require(removal::JudgeLog(bytes, log, before_it, RemovalMode::kUninstall) ==
                removal::LogTrust::kChanged,
            "a record after the vouched part that is not a mark is refused");
    break;
  }
}

bool SameProblems(const InstallLogContents& a, const InstallLogContents& b) {
  if (a.problems.size() != b.problems.size()) return false;
  for (std::size_t i = 0; i < a.problems.size(); ++i) {
    if (a.problems[i].line != b.problems[i].line || a.problems[i].offset != b.problems[i].offset ||
        a.problems[i].message != b.problems[i].message)
      return false;
  }
  return a.format == b.format && a.major_version == b.major_version &&
         a.minor_version == b.minor_version && a.torn_lines == b.torn_lines &&
         a.torn_last == b.torn_last;
}

// Read for its actions only (as a writer appends to a log), the log has the same format,
// problems and torn lines; of its actions it keeps those still open, whole but for their
// notes and images, and the ids of the others.
void CheckActionsOnly(std::string_view bytes, const InstallLogContents& whole) {
  InstallLogContents slim = platform::ParseInstallLog(bytes, platform::LogDetail::kActions);
  Require(SameProblems(slim, whole), "read for its actions, the same format, problems, torn lines");
  Require(slim.records.empty(), "read for its actions, no record is kept");
  std::vector<const LogAction*> open;
  std::vector<std::uint32_t> closed;
  for (const LogAction& action : whole.actions) {
    if (action.state == LogActionState::kOpen)
      open.push_back(&action);
    else
      closed.push_back(action.id);
  }
  std::sort(closed.begin(), closed.end());
  Require(slim.closed_action_ids == closed, "read for its actions, the ids of the closed ones");
  Require(slim.actions.size() == open.size(), "read for its actions, the open ones");
  for (std::size_t i = 0; i < open.size(); ++i) {
    const LogAction& a = slim.actions[i];
    const LogAction& b = *open[i];
    Require(a.id == b.id && a.key == b.key && a.data == b.data && a.state == b.state &&
                a.parent == b.parent && a.begun_elsewhere == b.begun_elsewhere &&
                a.undone == b.undone && a.count_set == b.count_set,
            "the same open actions, in the same order");
    Require(a.notes.empty() && a.before.empty() && a.installed.empty(),
            "read for its actions, no note or image is kept");
  }
  Require(slim.HighestActionId() == whole.HighestActionId(), "the same highest id");
}

// Read in pieces, as a big log is read, the log reads as it does whole. The pieces' sizes
// come from the bytes themselves, so that every kind of cut is tried somewhere.
void CheckReadInPieces(std::string_view bytes, const InstallLogContents& whole) {
  platform::InstallLogParser parser;
  for (std::size_t at = 0, i = 0; at < bytes.size(); ++i) {
    std::size_t size = 1 + static_cast<unsigned char>(bytes[i % bytes.size()]) % 23;
    parser.Add(bytes.substr(at, size));
    at += size;
  }
  InstallLogContents pieces = parser.Finish();
  Require(SameProblems(pieces, whole), "read in pieces, the same format, problems, torn lines");
  Require(pieces.records.size() == whole.records.size(), "read in pieces, the same records");
  for (std::size_t i = 0; i < whole.records.size(); ++i) {
    const LogRecord& a = pieces.records[i];
    const LogRecord& b = whole.records[i];
    Require(a.kind == b.kind && a.tag == b.tag && a.fields == b.fields && a.line == b.line &&
                a.offset == b.offset,
            "read in pieces, the same records, in the same order");
  }
  Require(pieces.actions.size() == whole.actions.size(), "read in pieces, the same actions");
  for (std::size_t i = 0; i < whole.actions.size(); ++i) {
    const LogAction& a = pieces.actions[i];
    const LogAction& b = whole.actions[i];
    Require(SameAction(a, b) && a.installed == b.installed && a.count_set == b.count_set,
            "read in pieces, the same actions, in the same order");
  }
}

void CheckLog(std::string_view bytes) {
  InstallLogContents log = platform::ParseInstallLog(bytes);
  CheckActionsOnly(bytes, log);
  CheckReadInPieces(bytes, log);
  CheckLines(bytes, log);
  CheckFormat(log);
  CheckActions(log);
  CheckWrittenAgain(log);
  for (const LogAction& action : log.actions) CheckImages(action);
  CheckPlan(log, RemovalMode::kRollback);
  CheckPlan(log, RemovalMode::kUninstall);
  CheckBackups(log);
  CheckTrust(bytes, log);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckLog(bytes);
  CheckLog(Resigned(bytes));
  return 0;
}
