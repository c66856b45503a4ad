#pragma once
// Response files: a person's answers to the installer's dialogs and message boxes, written
// down so that a run with nobody at the screen can replay them (docs/unattended-runs.md).
//
//     [Response]
//     Version=1
//     DisplayTime=0        optional: how long each answered dialog and box stays up, in ms
//     [Dialog1]            dialogs in the order they are shown
//     Form=frmWelcome
//     Press=cmdOK
//     [Message1]           rules for message boxes, by message number or by text
//     Number=507
//     Answers=Retry, Cancel
//     [Press1]             buttons of modeless forms, pressed once the form shows the values
//     Form=frmCopy
//     lblDestFile=README.TXT
//     Press=cmdExit
//
// This is the pure part: the model, the parser and the writer, the matching of a box's text
// against the message table (handed in, so no resource is needed), and the bookkeeping of a
// replay and of a recording. Showing forms and boxes is unattended_run.h.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace driver {

// Message numbers and their texts, "|1" and "|2" placeholders unfilled.
using MessageTable = std::map<int, std::string>;

struct ControlSetting {
  std::string control;
  std::string value;
  int line = 0;
};

// One dialog: the values to put into its controls, in order, and the button to press. For a
// press on a modeless form the settings are what its controls must show (ShowsValue) before
// the button is pressed.
struct DialogResponse {
  std::string section;  // "Dialog2", "Press1"
  int line = 0;         // of the section's header
  std::string form;
  std::vector<ControlSetting> settings;
  std::string press;
};

// A rule for message boxes: the boxes it matches and the answers it gives them, in turn.
struct MessageRule {
  std::string section;  // "Message3"
  int line = 0;
  std::optional<int> number;  // Number=: the box shows this message
  std::string text;           // Text=: the box's text contains this, letter case ignored
  std::vector<int> answers;   // button ids
};

// The most a DisplayTime= may ask for: longer, an unattended run would look hung.
inline constexpr unsigned kLongestDisplayMilliseconds = 60000;

struct ResponseFile {
  // DisplayTime=: how long each dialog and box that the file answers stays on the screen before
  // its answer; none keeps the forms toolkit's default.
  std::optional<unsigned> display_milliseconds;
  std::vector<DialogResponse> dialogs;
  std::vector<MessageRule> messages;
  std::vector<DialogResponse> presses;
};

class ResponseFileError : public std::runtime_error {
 public:
  ResponseFileError(int line, const std::string& reason);
  int line() const { return line_; }

 private:
  int line_;
};

// Throws ResponseFileError ("line 7: ...") for anything that is not a well-formed file.
ResponseFile ParseResponseFile(std::string_view contents);
// Every Number= names a message of the table; else ResponseFileError at that rule's line.
void CheckMessageNumbers(const ResponseFile& file, const MessageTable& table);
// The file's text, which ParseResponseFile reads back as the same model. A value cannot hold a
// line break (std::invalid_argument).
std::string WriteResponseFile(const ResponseFile& file);

// Answer names are the texts of messages 2100-2106 ("OK" ... "No"); ids are the Windows ones.
std::optional<int> AnswerOfName(std::string_view name);  // letter case ignored
std::string NameOfAnswer(int answer);                    // empty for an id outside 1-7
// The buttons of a box with these message-box flags, in the box's order; empty for a button
// set this installer does not use.
std::vector<int> ButtonsOf(unsigned flags);
bool IsButtonOf(int answer, unsigned flags);
// "Retry, Cancel".
std::string ButtonNames(unsigned flags);

// The box's text shows the message: each piece of the message between its "|1" and "|2"
// placeholders occurs in the text, in order, letter case ignored (a placeholder stands for
// any text). So composed boxes match each message they were made of.
bool ShowsMessage(std::string_view box_text, std::string_view message);
bool RuleMatches(const MessageRule& rule, std::string_view box_text, const MessageTable& table);
// A control shows the wanted value of a press: the same text, or a path that ends with it after
// a backslash ("README.TXT" and "Samples\BROCHURE.QLD" for "C:\Quillora\Samples\BROCHURE.QLD"),
// letter case ignored.
bool ShowsValue(std::string_view shown, std::string_view wanted);
// The message that best names a box: of those it shows, the one with the most fixed text
// (the first of equals), and at least 16 characters of it; none when it shows no such message.
std::optional<int> MessageOfBox(std::string_view box_text, const MessageTable& table);
// "message 507", or "a box" when no message names it: for telling a person which box is meant
// (together with the box's text).
std::string DescribeBox(std::string_view box_text, const MessageTable& table);

// A replay in progress: which dialog comes next and which answers each rule has given.
class ResponseReplay {
 public:
  // The table is the installer's message table; the file's numbers must be in it.
  ResponseReplay(ResponseFile file, MessageTable table);

  struct BoxOutcome {
    enum Kind {
      kAnswered,      // answer is a button of the box
      kSingleButton,  // the box answers itself with answer; no rule was asked
      kUnanswered,    // no rule that matches has an answer left
      kNotAButton,    // the rule's next answer (answer) is not a button of the box
    } kind;
    int answer = 0;
    const MessageRule* rule = nullptr;  // the rule that answered, for kAnswered and kNotAButton
  };
  // The first rule that matches the box and has answers left gives its next one.
  BoxOutcome AnswerBox(std::string_view text, unsigned flags);

  // The next dialog section, or null when none is left; each call moves on by one.
  const DialogResponse* NextDialog();
  // How many dialogs have been asked for so far.
  int dialogs_asked() const { return dialogs_asked_; }

  // The press on a modeless form that comes next, or null when all are done; TakePress moves
  // on to the one after it.
  const DialogResponse* NextPress() const;
  void TakePress() { ++presses_done_; }

  const MessageTable& table() const { return table_; }
  std::optional<unsigned> display_milliseconds() const { return file_.display_milliseconds; }

 private:
  ResponseFile file_;
  MessageTable table_;
  std::vector<std::size_t> given_;  // per rule, the answers given
  int dialogs_asked_ = 0;
  std::size_t presses_done_ = 0;
};

// A recording in progress: what a person answered, as a file that replays it.
class ResponseRecording {
 public:
  explicit ResponseRecording(MessageTable table);

  // A box a person answered. Boxes with one button are left out (they answer themselves), and
  // so are boxes of a button set this installer does not use. The answer joins the first rule
  // that would match the box on replay; a box that no rule matches gets a new rule, by its
  // message number, else by its longest line of text. So at replay each box meets its own
  // answer first: no rule before that one matches the box, and that rule's earlier answers
  // went to earlier boxes.
  void AddBox(std::string_view text, unsigned flags, int answer);
  void AddDialog(const std::string& form, std::vector<ControlSetting> settings,
                 const std::string& press);

  const ResponseFile& file() const { return file_; }

 private:
  MessageTable table_;
  ResponseFile file_;
};

}  // namespace driver
