/*
 * Turns the text of a response file into dialogs, message rules and button presses, writes such a
 * file back, and replays or records the answers it holds. Reading goes in two passes: ReadSections
 * checks the layout and splits the lines, then DialogOf, RuleOf and ReadResponseSection check the
 * keys. ResponseReplay hands out the parsed answers in order, and ResponseRecording collects
 * answers in the same structure that WriteResponseFile takes. Both use RuleMatches to decide which
 * rule a box belongs to, so they group boxes alike. Problems in the file's text are thrown as
 * ResponseFileError with a line number.
 */
#include "installer/driver/response_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <initializer_list>

#include "installer/text/path_text.h"

namespace driver {
namespace {

constexpr char kResponseSection[] = "Response";
constexpr char kDialogSection[] = "Dialog";
constexpr char kMessageSection[] = "Message";
constexpr char kPressSection[] = "Press";
constexpr char kVersionKey[] = "Version";
constexpr char kDisplayTimeKey[] = "DisplayTime";
constexpr char kFormKey[] = "Form";
constexpr char kPressKey[] = "Press";
constexpr char kNumberKey[] = "Number";
constexpr char kTextKey[] = "Text";
constexpr char kAnswersKey[] = "Answers";
// Compared as text, so Version=01 is refused too. WriteResponseFile and the error texts spell the
// number out themselves and must change with it.
constexpr char kVersion[] = "1";

// The texts of messages 2100-2106, by button id 1-7.
constexpr std::array<std::string_view, 7> kAnswerNames = {"OK",     "Cancel", "Abort", "Retry",
                                                          "Ignore", "Yes",    "No"};
constexpr char kAnswerChoice[] = "OK, Cancel, Abort, Retry, Ignore, Yes or No";

// A message names a box only with at least this much fixed text: shorter ones (titles such as
// "|1 Setup", captions, answer names, fragments) occur in many texts by chance.
constexpr std::size_t kShortestNamingText = 16;

bool IsQuoted(std::string_view value) {
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// A value is written between double quotes when the blanks at its ends or quotes around it
// would otherwise be lost on reading.
std::string Quoted(const std::string& value) {
  // The format has no escape for a line break: ReadSections would take the rest of the value for a
  // new line, so writing stops with an exception.
  if (value.find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("a response file value cannot hold a line break: " + value);
  // The text "a" with its quotes is written as ""a"", and reading takes off just the outer pair. A
  // quote mark at one end only is no problem, as IsQuoted wants both.
  if (text::BlanksTrimmed(value) != value || IsQuoted(value)) return "\"" + value + "\"";
  return value;
}

// The pieces of a message between its placeholders, empty pieces left out.
std::vector<std::string_view> FixedPieces(std::string_view message) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    // npos is the largest value, so min picks whichever placeholder comes first and gives npos
    // only when neither is left. "Copy |1 to |2" yields the pieces "Copy " and " to ".
    std::size_t mark = std::min(message.find("|1", start), message.find("|2", start));
    std::string_view piece =
        message.substr(start, mark == std::string_view::npos ? mark : mark - start);
    if (!piece.empty()) pieces.push_back(piece);
    if (mark == std::string_view::npos) return pieces;
    start = mark + 2;
  }
}

// The N of a section named kind + N, N counting from 1 without leading zeros.
std::optional<int> SectionNumber(std::string_view name, std::string_view kind) {
  // The name must be longer than the kind, so digits is not empty and digits.front() below is
  // valid.
  if (name.size() <= kind.size() || !text::SameIgnoringCase(name.substr(0, kind.size()), kind))
    return std::nullopt;
  std::string_view digits = name.substr(kind.size());
  bool all_digits = std::all_of(digits.begin(), digits.end(),
                                [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  int number = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Dialog12 gives 12, while Dialog01, Dialog1a and a number too large for int give nothing.
  if (!all_digits || digits.front() == '0' || error != std::errc()) return std::nullopt;
  return number;
}

struct Entry {
  std::string key;
  std::string value;
  int line;
};

// One section as read, before its keys are checked.
struct RawSection {
  enum Kind { kResponse, kDialog, kMessage, kPress } kind;
  std::string name;
  int line;
  std::vector<Entry> entries;

  // The pointer goes into entries and is good only until another entry is added. A missing key
  // gives null.
  const Entry* Find(std::string_view key) const {
    for (const Entry& entry : entries)
      if (text::SameIgnoringCase(entry.key, key)) return &entry;
    return nullptr;
  }
  const Entry& Required(std::string_view key) const {
    const Entry* entry = Find(key);
    if (!entry)
      throw ResponseFileError(line, "[" + name + "] has no " + std::string(key) + "= key");
    return *entry;
  }
  void AllowOnly(std::initializer_list<std::string_view> keys) const {
    for (const Entry& entry : entries) {
      bool known = std::any_of(keys.begin(), keys.end(), [&](std::string_view key) {
        return text::SameIgnoringCase(entry.key, key);
      });
      if (!known)
        throw ResponseFileError(entry.line, "[" + name + "] has no key named " + entry.key);
    }
  }
};

// A value that is all decimal digits, at most the largest.
std::optional<unsigned> WholeNumber(std::string_view digits, unsigned largest) {
  unsigned value = 0;
  // from_chars stops at the first character that is not a digit, so "12x" parses as 12 with end
  // short of the text, and the end test turns it down. For an unsigned type a minus sign is
  // refused as well.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
      value > largest)
    return std::nullopt;
  return value;
}

// Splits at commas and trims each name: "Retry, Cancel" becomes 4, 2. A doubled or trailing comma
// leaves an empty name and throws, so the list that comes back holds at least one answer.
std::vector<int> ParseAnswers(const Entry& entry) {
  std::vector<int> answers;
  std::string_view rest = entry.value;
  for (;;) {
    std::size_t comma = rest.find(',');
    std::string_view name = text::BlanksTrimmed(rest.substr(0, comma));
    if (name.empty())
      throw ResponseFileError(entry.line, "Answers= needs answer names separated by commas (" +
                                              std::string(kAnswerChoice) + ")");
    std::optional<int> answer = AnswerOfName(name);
    if (!answer)
      throw ResponseFileError(
          entry.line,
          "'" + std::string(name) + "' is not a message-box answer; use " + kAnswerChoice);
    answers.push_back(*answer);
    if (comma == std::string_view::npos) return answers;
    rest = rest.substr(comma + 1);
  }
}

// Serves [DialogN] and [PressN] alike. Keys other than Form and Press become control settings in
// file order, and their names are not checked here.
DialogResponse DialogOf(const RawSection& section) {
  DialogResponse dialog;
  dialog.section = section.name;
  dialog.line = section.line;
  dialog.form = section.Required(kFormKey).value;
  dialog.press = section.Required(kPressKey).value;
  if (dialog.form.empty())
    throw ResponseFileError(section.Required(kFormKey).line, "Form= is empty");
  if (dialog.press.empty())
    throw ResponseFileError(section.Required(kPressKey).line, "Press= is empty");
  for (const Entry& entry : section.entries) {
    if (text::SameIgnoringCase(entry.key, kFormKey) || text::SameIgnoringCase(entry.key, kPressKey))
      continue;
    dialog.settings.push_back({entry.key, entry.value, entry.line});
  }
  return dialog;
}

MessageRule RuleOf(const RawSection& section) {
  section.AllowOnly({kNumberKey, kTextKey, kAnswersKey});
  MessageRule rule;
  rule.section = section.name;
  rule.line = section.line;
  // Exactly one of the two must be given: RuleMatches looks at the number first and would pass
  // over a text beside it.
  const Entry* number = section.Find(kNumberKey);
  const Entry* text = section.Find(kTextKey);
  if (number && text)
    throw ResponseFileError(
        text->line,
        "[" + section.name + "] has both Number= and Text=; a rule matches by one of them");
  if (!number && !text)
    throw ResponseFileError(section.line, "[" + section.name + "] needs Number= or Text=");
  if (number) {
    std::optional<unsigned> value = WholeNumber(number->value, 65535);
    if (!value || *value < 1)
      throw ResponseFileError(number->line,
                              "Number= must be a message number, not '" + number->value + "'");
    rule.number = static_cast<int>(*value);
  } else {
    rule.text = text->value;
  }
  rule.answers = ParseAnswers(section.Required(kAnswersKey));
  return rule;
}

// The [Response] section: its version is checked, and its display time is read, if given.
std::optional<unsigned> ReadResponseSection(const RawSection& section) {
  section.AllowOnly({kVersionKey, kDisplayTimeKey});
  const Entry& version = section.Required(kVersionKey);
  if (version.value != kVersion)
    throw ResponseFileError(version.line, "Version=" + version.value +
                                              " is not a version this installer reads (Version=1)");
  const Entry* display = section.Find(kDisplayTimeKey);
  if (!display) return std::nullopt;
  std::optional<unsigned> milliseconds = WholeNumber(display->value, kLongestDisplayMilliseconds);
  if (!milliseconds)
    throw ResponseFileError(display->line,
                            "DisplayTime= must be a whole number of milliseconds from 0 to " +
                                std::to_string(kLongestDisplayMilliseconds) + ", not '" +
                                display->value + "'");
  return milliseconds;
}

// Reads the lines into sections, checking the layout: the sections, their order and numbers,
// and one key=value per line.
std::vector<RawSection> ReadSections(std::string_view contents) {
  std::vector<RawSection> sections;
  // One counter for each numbered kind, so the kinds may be mixed in the file while each counts up
  // from 1 by itself.
  int next_dialog = 1, next_message = 1, next_press = 1;
  int line_number = 0;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find('\n', start);
    std::string_view raw =
        contents.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? contents.size() : end + 1;
    ++line_number;
    std::string_view line =
        text::BlanksTrimmed(raw.ends_with('\r') ? raw.substr(0, raw.size() - 1) : raw);
    if (line.empty() || line.front() == ';') continue;

    if (line.front() == '[') {
      // A line that is just "[" ends in '[' and fails here, so size() - 2 below cannot go under
      // zero.
      if (line.back() != ']')
        throw ResponseFileError(line_number, "a section name must end with ']'");
      std::string name(text::BlanksTrimmed(line.substr(1, line.size() - 2)));
      RawSection section{RawSection::kResponse, name, line_number, {}};
      // A numbered section must be the next one of its kind.
      auto next_of = [&](const char* kind, int& next, RawSection::Kind numbered) {
        // Returning false lets the next kind be tried, whereas a matching kind with the wrong
        // number throws at once. After [Dialog1], a second [Dialog1] or a [Dialog3] stops the
        // reading.
        std::optional<int> number = SectionNumber(name, kind);
        if (!number) return false;
        if (*number != next)
          throw ResponseFileError(line_number, "[" + name + "] is out of turn: [" + kind +
                                                   "N] sections count 1, 2, 3... in file order, "
                                                   "and [" +
                                                   kind + std::to_string(next) + "] comes next");
        section.kind = numbered;
        ++next;
        return true;
      };
      if (text::SameIgnoringCase(name, kResponseSection)) {
        if (!sections.empty())
          throw ResponseFileError(line_number, "[Response] must come first, and only once");
      } else if (sections.empty()) {
        throw ResponseFileError(line_number, "the file must begin with [Response] and Version=1");
      } else if (!next_of(kDialogSection, next_dialog, RawSection::kDialog) &&
                 !next_of(kMessageSection, next_message, RawSection::kMessage) &&
                 !next_of(kPressSection, next_press, RawSection::kPress)) {
        throw ResponseFileError(line_number, "[" + name +
                                                 "] is not a section of a response file "
                                                 "([Response], [DialogN], [MessageN], [PressN])");
      }
      sections.push_back(std::move(section));
      continue;
    }

    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      throw ResponseFileError(line_number,
                              "expected [Section] or Key=Value, found '" + std::string(line) + "'");
    if (sections.empty())
      throw ResponseFileError(line_number, "the file must begin with [Response] and Version=1");
    std::string key(text::BlanksTrimmed(line.substr(0, equals)));
    std::string_view value = text::BlanksTrimmed(line.substr(equals + 1));
    if (key.empty()) throw ResponseFileError(line_number, "a key name is missing before '='");
    RawSection& section = sections.back();
    if (const Entry* earlier = section.Find(key))
      throw ResponseFileError(line_number, key + "= is given twice in [" + section.name +
                                               "] (first at line " + std::to_string(earlier->line) +
                                               ")");
    // Trimming came first, so blanks inside the quotes survive; just one pair is taken off.
    if (IsQuoted(value)) value = value.substr(1, value.size() - 2);
    section.entries.push_back({key, std::string(value), line_number});
  }
  if (sections.empty())
    throw ResponseFileError(1, "the file must begin with [Response] and Version=1");
  return sections;
}

}  // namespace

ResponseFileError::ResponseFileError(int line, const std::string& reason)
    : std::runtime_error("line " + std::to_string(line) + ": " + reason), line_(line) {}

// ReadSections finishes the whole text before the keys are checked, so a layout error near the end
// is thrown ahead of a missing key near the top.
ResponseFile ParseResponseFile(std::string_view contents) {
  ResponseFile file;
  for (const RawSection& section : ReadSections(contents)) {
    switch (section.kind) {
      case RawSection::kResponse:
        file.display_milliseconds = ReadResponseSection(section);
        break;
      case RawSection::kDialog:
        file.dialogs.push_back(DialogOf(section));
        break;
      case RawSection::kMessage:
        file.messages.push_back(RuleOf(section));
        break;
      case RawSection::kPress:
        file.presses.push_back(DialogOf(section));
        break;
    }
  }
  return file;
}

// Text rules are passed over. Without this check a rule with an unknown number would simply never
// match, because RuleMatches finds no table entry for it.
void CheckMessageNumbers(const ResponseFile& file, const MessageTable& table) {
  for (const MessageRule& rule : file.messages)
    if (rule.number && !table.contains(*rule.number))
      throw ResponseFileError(rule.line, "[" + rule.section + "] names message " +
                                             std::to_string(*rule.number) +
                                             ", which is not in the message table");
}

// Numbers the sections afresh from 1 within each kind, whatever section names the structures
// carry, because ReadSections accepts no gaps. A value with a line break makes Quoted throw.
std::string WriteResponseFile(const ResponseFile& file) {
  std::string out = "[Response]\r\nVersion=1\r\n";
  if (file.display_milliseconds)
    out += std::string(kDisplayTimeKey) + "=" + std::to_string(*file.display_milliseconds) + "\r\n";
  auto write_presses = [&out](const std::vector<DialogResponse>& presses, const char* kind) {
    int n = 0;
    for (const DialogResponse& dialog : presses) {
      out += "\r\n[" + std::string(kind) + std::to_string(++n) +
             "]\r\nForm=" + Quoted(dialog.form) + "\r\n";
      for (const ControlSetting& setting : dialog.settings)
        out += setting.control + "=" + Quoted(setting.value) + "\r\n";
      out += "Press=" + Quoted(dialog.press) + "\r\n";
    }
  };
  write_presses(file.dialogs, kDialogSection);
  write_presses(file.presses, kPressSection);
  int n = 0;
  for (const MessageRule& rule : file.messages) {
    out += "\r\n[Message" + std::to_string(++n) + "]\r\n";
    out += rule.number ? "Number=" + std::to_string(*rule.number) : "Text=" + Quoted(rule.text);
    out += "\r\nAnswers=";
    for (std::size_t i = 0; i < rule.answers.size(); ++i)
      out += (i ? ", " : "") + NameOfAnswer(rule.answers[i]);
    out += "\r\n";
  }
  return out;
}

// The index plus 1 is the Windows button id, so Retry at index 3 gives 4; the order of
// kAnswerNames must not change.
std::optional<int> AnswerOfName(std::string_view name) {
  for (std::size_t i = 0; i < kAnswerNames.size(); ++i)
    if (text::SameIgnoringCase(name, kAnswerNames[i])) return static_cast<int>(i) + 1;
  return std::nullopt;
}

std::string NameOfAnswer(int answer) {
  if (answer < 1 || answer > static_cast<int>(kAnswerNames.size())) return "";
  return std::string(kAnswerNames[static_cast<std::size_t>(answer) - 1]);
}

// The low four bits of message-box flags select the button set; the icon and other bits are masked
// away. MB_RETRYCANCEL | MB_ICONEXCLAMATION is 0x35, which leaves 5 and gives Retry and Cancel. A
// set not listed gives an empty list, so IsButtonOf is false for it whatever the answer.
std::vector<int> ButtonsOf(unsigned flags) {
  enum { kOk = 1, kCancel, kAbort, kRetry, kIgnore, kYes, kNo };
  switch (flags & 0xFu) {
    case 0:
      return {kOk};
    case 1:
      return {kOk, kCancel};
    case 2:
      return {kAbort, kRetry, kIgnore};
    case 3:
      return {kYes, kNo, kCancel};
    case 4:
      return {kYes, kNo};
    case 5:
      return {kRetry, kCancel};
    default:
      return {};
  }
}

bool IsButtonOf(int answer, unsigned flags) {
  std::vector<int> buttons = ButtonsOf(flags);
  return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

std::string ButtonNames(unsigned flags) {
  std::string names;
  for (int button : ButtonsOf(flags)) names += (names.empty() ? "" : ", ") + NameOfAnswer(button);
  return names;
}

// Looks for the fixed pieces in order, each search starting after the previous find, with anything
// allowed between and around them. For "Copy |1 to |2" the box text "Copy a.txt to C:" matches. A
// message without fixed text has no pieces and matches every box.
bool ShowsMessage(std::string_view box_text, std::string_view message) {
  std::size_t at = 0;
  for (std::string_view piece : FixedPieces(message)) {
    at = text::FindIgnoringCase(box_text, piece, at);
    if (at == std::string_view::npos) return false;
    at += piece.size();
  }
  return true;
}

// A text rule needs its text somewhere in the box; a number rule goes by the message's fixed
// pieces, so the names and paths filled in do not matter.
bool RuleMatches(const MessageRule& rule, std::string_view box_text, const MessageTable& table) {
  if (!rule.number) return text::FindIgnoringCase(box_text, rule.text, 0) != std::string_view::npos;
  auto message = table.find(*rule.number);
  return message != table.end() && ShowsMessage(box_text, message->second);
}

// Also accepts the last part of a path: "setup.lst" fits "C:\WINDOWS\SETUP.LST", but "up.lst" does
// not, as no backslash stands before it. The size test comes first so that the subtractions cannot
// go below zero.
bool ShowsValue(std::string_view shown, std::string_view wanted) {
  if (text::SameIgnoringCase(shown, wanted)) return true;
  if (wanted.empty() || shown.size() <= wanted.size()) return false;
  std::string_view end = shown.substr(shown.size() - wanted.size());
  return shown[shown.size() - wanted.size() - 1] == '\\' && text::SameIgnoringCase(end, wanted);
}

// Among messages whose pieces occur in the box, the one with the most fixed text wins, as the most
// specific. On equal length the one met first stays, because the comparison is strict.
std::optional<int> MessageOfBox(std::string_view box_text, const MessageTable& table) {
  std::optional<int> best;
  std::size_t best_length = kShortestNamingText - 1;
  for (const auto& [number, message] : table) {
    std::size_t length = 0;
    for (std::string_view piece : FixedPieces(message)) length += piece.size();
    if (length > best_length && ShowsMessage(box_text, message)) {
      best = number;
      best_length = length;
    }
  }
  return best;
}

std::string DescribeBox(std::string_view box_text, const MessageTable& table) {
  std::optional<int> number = MessageOfBox(box_text, table);
  return number ? "message " + std::to_string(*number) : "a box";
}

// given_ is sized from the member file_, not from the parameter that was moved away, so file_ must
// stay declared before given_. A rule naming an unknown message throws here, before a box is
// answered.
ResponseReplay::ResponseReplay(ResponseFile file, MessageTable table)
    : file_(std::move(file)), table_(std::move(table)), given_(file_.messages.size(), 0) {
  CheckMessageNumbers(file_, table_);
}

ResponseReplay::BoxOutcome ResponseReplay::AnswerBox(std::string_view text, unsigned flags) {
  std::vector<int> buttons = ButtonsOf(flags);
  // Answered without looking at the rules, so such a box uses up no answer; AddBox leaves these
  // boxes out to match.
  if (buttons.size() == 1) return {BoxOutcome::kSingleButton, buttons.front(), nullptr};
  for (std::size_t i = 0; i < file_.messages.size(); ++i) {
    const MessageRule& rule = file_.messages[i];
    // A rule with all answers given is passed over, so a later rule matching the same box can take
    // its turn.
    if (given_[i] == rule.answers.size() || !RuleMatches(rule, text, table_)) continue;
    // given_ moves on even when the answer is not one of the box's buttons, which the caller
    // learns from kNotAButton. With answers Retry, Cancel the first matching box gets 4 and the
    // second 2.
    int answer = rule.answers[given_[i]++];
    return {IsButtonOf(answer, flags) ? BoxOutcome::kAnswered : BoxOutcome::kNotAButton, answer,
            &rule};
  }
  return {BoxOutcome::kUnanswered, 0, nullptr};
}

// Each call uses up a place, even beyond the last dialog, where it returns null. The pointer goes
// into file_, so it must not outlive this object.
const DialogResponse* ResponseReplay::NextDialog() {
  std::size_t index = static_cast<std::size_t>(dialogs_asked_++);
  return index < file_.dialogs.size() ? &file_.dialogs[index] : nullptr;
}

// Unlike NextDialog this only looks: presses_done_ stays as it is, so repeated calls give the same
// press until that count changes.
const DialogResponse* ResponseReplay::NextPress() const {
  return presses_done_ < file_.presses.size() ? &file_.presses[presses_done_] : nullptr;
}

ResponseRecording::ResponseRecording(MessageTable table) : table_(std::move(table)) {}

void ResponseRecording::AddBox(std::string_view text, unsigned flags, int answer) {
  // A box with one button answers itself, and one of a button set this installer does not use
  // cannot be answered from a file (its answers have no names here).
  if (ButtonsOf(flags).size() <= 1) return;
  // Replay also starts from the first matching rule, so a repeated box adds its answer there and
  // the answers come back in order.
  for (MessageRule& rule : file_.messages) {
    if (RuleMatches(rule, text, table_)) {
      rule.answers.push_back(answer);
      return;
    }
  }
  MessageRule rule;
  rule.section = "Message" + std::to_string(file_.messages.size() + 1);
  rule.number = MessageOfBox(text, table_);
  if (!rule.number) {
    // A line of the text is a part of it, and the file holds no line breaks.
    std::string_view rest = text;
    for (;;) {
      std::size_t end = rest.find_first_of("\r\n");
      std::string_view line = rest.substr(0, end);
      // The longest line is kept, and the first of equal ones. A "\r\n" is cut twice and gives an
      // empty line between, which can never be longer.
      if (line.size() > rule.text.size()) rule.text = std::string(line);
      if (end == std::string_view::npos) break;
      rest = rest.substr(end + 1);
    }
  }
  rule.answers.push_back(answer);
  file_.messages.push_back(std::move(rule));
}

void ResponseRecording::AddDialog(const std::string& form, std::vector<ControlSetting> settings,
                                  const std::string& press) {
  DialogResponse dialog;
  // Counts from the dialogs already recorded, so the name agrees with the number WriteResponseFile
  // gives the same dialog.
  dialog.section = "Dialog" + std::to_string(file_.dialogs.size() + 1);
  dialog.form = form;
  dialog.settings = std::move(settings);
  dialog.press = press;
  file_.dialogs.push_back(std::move(dialog));
}

}  // namespace driver
