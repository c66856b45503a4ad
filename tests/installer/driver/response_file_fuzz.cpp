// The response file reader on any bytes, and a replay of what it reads. Besides the sanitizers'
// own findings, a broken promise aborts: the reader refuses only with ResponseFileError, naming
// a line of the input; what it reads has every dialog's and press's form and button, every
// rule's one match and its answers, and a display time in its range; written out again, it reads
// back as the same answers (unless a value holds a line break, which the writer refuses); and a
// replay gives the dialogs and the presses in file order, answers a box only by a rule that matches
// it, with that rule's answers in turn, and leaves a box unanswered only once the box's own rule
// has given all its answers.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "installer/driver/response_file.h"
#include "installer/text/path_text.h"
#include "tests/support/fuzz_promise.h"

namespace {

using driver::DialogResponse;
using driver::MessageRule;
using driver::ResponseFile;
using driver::ResponseFileError;
using driver::ResponseReplay;
using fuzzing::Require;

// A few of the installer's messages, placeholders and all.
const driver::MessageTable kTable = {
    {411, "Are you sure you want to Exit?"},
    {416, "Quit the setup of this product?"},
    {423, "Please insert the disk labeled:"},
    {451, "Application removal logfile '|1' not found.  Unable to continue."},
    {505, "|1 Setup"},
    {507, "An unexpected setup error has occurred!"},
};
constexpr unsigned kYesNoCancel = 3;

void CheckRead(const ResponseFile& file) {
  Require(file.display_milliseconds.value_or(0) <= driver::kLongestDisplayMilliseconds,
          "a display time is at most the longest one");
  for (const auto* kind : {&file.dialogs, &file.presses})
    for (const DialogResponse& dialog : *kind) {
      Require(!dialog.form.empty() && !dialog.press.empty(), "a dialog names its form and button");
      for (const driver::ControlSetting& setting : dialog.settings) {
        Require(!setting.control.empty(), "a setting names its control");
        Require(!text::SameIgnoringCase(setting.control, "Form") &&
                    !text::SameIgnoringCase(setting.control, "Press"),
                "the form and the button are no settings");
      }
    }
  for (const MessageRule& rule : file.messages) {
    Require(!rule.number || (*rule.number >= 1 && *rule.number <= 65535),
            "a rule's number is a message number");
    Require(!rule.number || rule.text.empty(), "a rule matches by a number or by a text");
    Require(!rule.answers.empty(), "a rule has answers");
    for (int answer : rule.answers)
      Require(!driver::NameOfAnswer(answer).empty(), "every answer is a button's");
  }
}

bool HoldsLineBreak(const std::string& value) {
  return value.find_first_of("\r\n") != std::string::npos;
}

bool HoldsLineBreak(const ResponseFile& file) {
  for (const auto* kind : {&file.dialogs, &file.presses})
    for (const DialogResponse& dialog : *kind) {
      if (HoldsLineBreak(dialog.form) || HoldsLineBreak(dialog.press)) return true;
      for (const driver::ControlSetting& setting : dialog.settings)
        if (HoldsLineBreak(setting.value)) return true;
    }
  for (const MessageRule& rule : file.messages)
    if (HoldsLineBreak(rule.text)) return true;
  return false;
}

bool SamePresses(const std::vector<DialogResponse>& a, const std::vector<DialogResponse>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const DialogResponse &x = a[i], &y = b[i];
    if (x.form != y.form || x.press != y.press || x.settings.size() != y.settings.size())
      return false;
    for (std::size_t s = 0; s < x.settings.size(); ++s) {
      if (x.settings[s].control != y.settings[s].control ||
          x.settings[s].value != y.settings[s].value)
        return false;
    }
  }
  return true;
}

// The same answers: section names and line numbers may differ.
bool SameAnswers(const ResponseFile& a, const ResponseFile& b) {
  if (a.display_milliseconds != b.display_milliseconds || !SamePresses(a.dialogs, b.dialogs) ||
      !SamePresses(a.presses, b.presses) || a.messages.size() != b.messages.size())
    return false;
  for (std::size_t i = 0; i < a.messages.size(); ++i) {
    const MessageRule &x = a.messages[i], &y = b.messages[i];
    if (x.number != y.number || x.text != y.text || x.answers != y.answers) return false;
  }
  return true;
}

void CheckWrittenAgain(const ResponseFile& file) {
  std::string written;
  try {
    written = driver::WriteResponseFile(file);
  } catch (const std::invalid_argument&) {
    Require(HoldsLineBreak(file), "the writer refuses only a value with a line break");
    return;
  }
  try {
    Require(SameAnswers(driver::ParseResponseFile(written), file),
            "what was read, written again, reads back the same");
  } catch (const ResponseFileError&) {
    Require(false, "what was read can be written and read again");
  }
}

// The boxes asked are the rules' own texts (a numbered rule's message as it stands), in turn,
// once more than the file has answers.
void CheckReplay(const ResponseFile& file) {
  try {
    driver::CheckMessageNumbers(file, kTable);
  } catch (const ResponseFileError&) {
    return;
  }
  ResponseReplay replay(file, kTable);
  for (const DialogResponse& dialog : file.dialogs) {
    const DialogResponse* next = replay.NextDialog();
    Require(next && next->line == dialog.line, "the dialogs come in file order");
  }
  Require(replay.NextDialog() == nullptr, "each dialog once");
  for (const DialogResponse& press : file.presses) {
    Require(replay.NextPress() && replay.NextPress()->line == press.line,
            "the presses come in file order");
    replay.TakePress();
  }
  Require(replay.NextPress() == nullptr, "each press once");
  if (file.messages.empty()) return;

  std::size_t answers = 0;
  for (const MessageRule& rule : file.messages) answers += rule.answers.size();
  std::map<int, std::size_t> given;  // by the rule's line
  for (std::size_t turn = 0; turn <= answers; ++turn) {
    const MessageRule& own = file.messages[turn % file.messages.size()];
    std::string box = own.number ? kTable.at(*own.number) : own.text;
    ResponseReplay::BoxOutcome outcome = replay.AnswerBox(box, kYesNoCancel);
    if (outcome.kind == ResponseReplay::BoxOutcome::kUnanswered) {
      Require(given[own.line] == own.answers.size(),
              "a box is unanswered only once its own rule has given all its answers");
      continue;
    }
    const MessageRule* rule = outcome.rule;
    Require(rule && driver::RuleMatches(*rule, box, kTable), "a rule that matches answers a box");
    std::size_t& count = given[rule->line];
    Require(count < rule->answers.size() && outcome.answer == rule->answers[count],
            "a rule gives its answers in turn");
    ++count;
    Require((outcome.kind == ResponseReplay::BoxOutcome::kAnswered) ==
                driver::IsButtonOf(outcome.answer, kYesNoCancel),
            "an answer that is not a button of the box is told apart");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view contents(reinterpret_cast<const char*>(data), size);
  ResponseFile file;
  try {
    file = driver::ParseResponseFile(contents);
  } catch (const ResponseFileError& error) {
    int lines = 1;
    for (char c : contents) lines += c == '\n';
    Require(error.line() >= 1 && error.line() <= lines, "an error names a line of the input");
    return 0;
  }
  CheckRead(file);
  CheckWrittenAgain(file);
  CheckReplay(file);
  return 0;
}
