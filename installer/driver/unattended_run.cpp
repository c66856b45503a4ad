#include "installer/driver/unattended_run.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/session/messages.h"
#include "installer/text/path_text.h"

namespace driver {
namespace {

using launch::kRecordVariable;
using launch::kResponseVariable;
using launch::kTranscriptVariable;

// A response file holds a few lines per dialog and box; anything this large is some other file.
constexpr std::size_t kLargestResponseFile = 1024 * 1024;

// The API returns the length without the NUL when the value fits, and the needed size with the NUL
// when it does not. A value of 300 characters gives 301 first, then 300 from the enlarged buffer.
// An empty variable counts as unset, and so does one that grew between the two calls.
std::optional<std::string> EnvironmentValue(const char* name) {
  std::string value(256, '\0');
  DWORD length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
  if (length >= value.size()) {
    value.resize(length);
    length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
  }
  if (length == 0 || length >= value.size()) return std::nullopt;
  value.resize(length);
  return value;
}

// The last two digits are tested first because 11 to 13 take "th": 1 gives "1st" and 22 gives
// "22nd", but 12 gives "12th" and 111 gives "111th".
std::string Ordinal(int n) {
  const char* suffix = "th";
  if (n % 100 < 11 || n % 100 > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

// The form's own spelling of a control name, or none when the form has no such control.
std::optional<std::string> ControlOf(const forms::Form& form, const std::string& name) {
  for (const std::string& control : form.ControlNames())
    if (text::SameIgnoringCase(control, name)) return control;
  return std::nullopt;
}

constexpr char kButtonKind[] = "button";

// A recording writes the values of a dialog in this order of kinds, so that on replay a choice
// whose handler fills other controls (a drive fills the directory list, a directory the path
// box, a list item the text box) comes before what a person typed; -1 for a button.
int RecordingRank(const std::string& kind) {
  static const char* const kOrder[] = {"drivelist", "dirlist",  "listbox",
                                       "combobox",  "checkbox", "textbox"};
  auto found = std::find_if(std::begin(kOrder), std::end(kOrder),
                            [&](const char* entry) { return kind == entry; });
  // A listbox ranks 2. A kind that is not in the table gets -1 just as a button does, so
  // InputValues leaves it out.
  return found == std::end(kOrder) ? -1 : static_cast<int>(found - std::begin(kOrder));
}

// The values a person can have set: the visible, enabled input controls, in recording order.
std::vector<ControlSetting> InputValues(const forms::Form& form) {
  std::vector<std::pair<int, std::string>> inputs;
  for (const std::string& name : form.ControlNames()) {
    int rank = RecordingRank(form.ControlKind(name));
    const forms::Control& control = form.control(name);
    if (rank >= 0 && control.visible() && control.enabled()) inputs.emplace_back(rank, name);
  }
  // The sort must be stable so that controls of one kind keep the form's order: text box A, drive
  // list D, text box B becomes D, A, B.
  std::stable_sort(inputs.begin(), inputs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<ControlSetting> settings;
  for (const auto& [rank, name] : inputs) settings.push_back({name, form.ControlValue(name), 0});
  return settings;
}

std::string ReadWholeFile(const std::string& path) {
  platform::UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    // Read before the messages are put together, because other calls can overwrite the thread's
    // last error.
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      throw platform::SetupError(
          platform::kErrorFileNotFound,
          "The response file '" + path + "' named by " + kResponseVariable + " does not exist.",
          error);
    throw platform::WindowsFailure(platform::kErrorPermissionDenied,
                                   "The response file '" + path + "' named by " +
                                       kResponseVariable + " cannot be opened",
                                   error);
  }
  std::string contents;
  DWORD error = platform::ReadOpenFile(file.get(), contents, kLargestResponseFile);
  // Treated as the sign that the contents exceed kLargestResponseFile, so it gets a plain sentence
  // of its own instead of a Windows error.
  if (error == ERROR_BAD_FORMAT)
    throw platform::SetupError(platform::kErrorInvalidArgument,
                               "The response file '" + path + "' named by " + kResponseVariable +
                                   " is too large to be a response file.");
  if (error != ERROR_SUCCESS)
    throw platform::WindowsFailure(platform::kErrorPermissionDenied,
                                   "The response file '" + path + "' cannot be read", error);
  return contents;
}

// Writes the whole file beside its place and moves it there, so that the file is always
// either the last whole recording or the one before.
void WriteWholeFile(const std::string& path, const std::string& contents) {
  std::string fresh = path + ".new";
  // Runs as part of the throw expression, so it reads the last error before unwinding closes the
  // handle, which could change it.
  auto failed = [&](const char* what) {
    const DWORD error = GetLastError();
    return platform::WindowsFailure(platform::kErrorPermissionDenied,
                                    "The response file '" + path + "' named by " +
                                        kRecordVariable + " cannot be " + what,
                                    error);
  };
  {
    platform::UniqueFile file(CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw failed("written");
    DWORD written = 0;
    // The flush puts the contents on disk before the move, so the new name cannot come to stand
    // for data that is still only in the cache.
    if (!WriteFile(file.get(), contents.data(), static_cast<DWORD>(contents.size()), &written,
                   nullptr) ||
        written != contents.size() || !FlushFileBuffers(file.get()))
      throw failed("written");
  }
  // The block above has closed the file, which was opened without sharing and could not be moved
  // while open. The new file lies in the same directory, so the move is a rename and not a copy.
  if (!MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw failed("replaced");
}

// Makes the transcript file empty, so it holds this run only.
void StartTranscript(const std::string& path) {
  // A path that cannot be written is refused here, at the start of the run; later on Transcribe
  // skips its line without a word when the file does not open.
  platform::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    throw platform::WindowsFailure(platform::kErrorPermissionDenied,
                                   "The transcript file '" + path + "' named by " +
                                       kTranscriptVariable + " cannot be written",
                                   error);
  }
}

// String tables are named by number, so the name pointer carries the block number itself and must
// not be read as text. The last parameter is the vector that LoadMessageTable passed in, and TRUE
// keeps the enumeration going.
BOOL CALLBACK CollectStringBlock(HMODULE, LPCSTR, LPSTR name, LONG_PTR blocks) {
  reinterpret_cast<std::vector<int>*>(blocks)->push_back(
      static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  return TRUE;
}

// The one line an administrator finds in the install log. Enabling the log that logging
// already goes to changes nothing; when logging has not begun yet this begins it on the
// temporary log, and the QuitSetup that follows writes the closing message and stops it.
void WriteLogLine(Setup& setup, const std::string& text) {
  if (setup.log.temporary_log_path.empty() || setup.session.log.logging_abandoned) return;
  try {
    platform::SetupToolkit& toolkit = platform::Toolkit();
    toolkit.EnableLogging(setup.log.temporary_log_path);
    toolkit.LogError(session::LoadMessage(session::kLogErrorHeading),
                     session::LoadMessage(session::kLogContextHeading), text);
  } catch (const std::exception&) {
    // The installation ends all the same; the message box still says why.
  }
}

}  // namespace

UnattendedRunState::~UnattendedRunState() {
  if (stand_in && forms::CurrentStandIn() == stand_in.get()) forms::SetStandIn(nullptr);
}

void UnattendedRunState::Use(std::unique_ptr<forms::StandIn> next) {
  forms::SetStandIn(next.get());
  stand_in = std::move(next);
}

ReplayingStandIn::ReplayingStandIn(Setup& setup, std::string path, ResponseFile file,
                                   MessageTable table, std::string transcript_path)
    : setup_(setup),
      path_(std::move(path)),
      replay_(std::move(file), std::move(table)),
      transcript_path_(std::move(transcript_path)) {}

// Keeps each box on one transcript line: a line feed becomes a backslash and an "n", and carriage
// returns are dropped.
void ReplayingStandIn::Answered(const forms::MessageBoxRequest& box, int answer) {
  std::string text;
  for (char c : box.text) {
    if (c == '\n') text += "\\n";
    else if (c != '\r') text += c;
  }
  Transcribe("box: [" + box.title + "] " + text + " -> " + NameOfAnswer(answer));
}

// The file is opened and closed for each line, so what was written stays there however the run
// ends. FILE_APPEND_DATA alone makes the write go to the end of the file. Failures are ignored,
// since a transcript is no reason to stop an installation.
void ReplayingStandIn::Transcribe(const std::string& line) const {
  if (transcript_path_.empty()) return;
  platform::UniqueFile file(CreateFileA(transcript_path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  std::string whole = line + "\r\n";
  DWORD written = 0;
  WriteFile(file.get(), whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr);
}

// Asking uses up an answer, so this must be called once per box. With Answers=Retry, Cancel the
// first matching box gets Retry and the second Cancel; a third ends the run unless a later rule
// matches. A box that offers only OK and Cancel would end the run at Retry, with the rule's line
// in the message.
std::optional<int> ReplayingStandIn::AnswerFor(const forms::MessageBoxRequest& box) {
  ResponseReplay::BoxOutcome outcome = replay_.AnswerBox(box.text, box.flags);
  std::string which = DescribeBox(box.text, replay_.table());
  switch (outcome.kind) {
    case ResponseReplay::BoxOutcome::kAnswered:
    // This also covers the box that EndUnattendedRun shows when called from this method: it has
    // only an OK button, needs no rule and so cannot lead back to another ending.
    case ResponseReplay::BoxOutcome::kSingleButton:
      return outcome.answer;
    case ResponseReplay::BoxOutcome::kNotAButton:
      EndMalformed(outcome.rule->line, "[" + outcome.rule->section + "] answers " + which +
                                           " with " + NameOfAnswer(outcome.answer) +
                                           ", but that box offers " + ButtonNames(box.flags) +
                                           ". The box says: " + box.text);
    case ResponseReplay::BoxOutcome::kUnanswered:
      break;
  }
  EndUnattendedRun(setup_, "Setup stopped: the response file '" + path_ + "' does not answer " +
                               which + " (" + ButtonNames(box.flags) +
                               "). The box says: " + box.text);
}

bool ReplayingStandIn::ActOn(forms::Form& form) {
  const DialogResponse* dialog = replay_.NextDialog();
  std::string shown = "the " + Ordinal(replay_.dialogs_asked()) + " dialog shown, " + form.name();
  if (!dialog)
    EndUnattendedRun(
        setup_, "Setup stopped: the response file '" + path_ + "' does not answer " + shown + ".");
  if (!text::SameIgnoringCase(dialog->form, form.name()))
    EndUnattendedRun(setup_, "Setup stopped: the response file '" + path_ + "' does not answer " +
                                 shown + ": its [" + dialog->section + "] (line " +
                                 std::to_string(dialog->line) + ") answers " + dialog->form + ".");

  // Every name is checked before the form is touched.
  std::vector<std::string> controls;
  for (const ControlSetting& setting : dialog->settings) {
    std::optional<std::string> control = ControlOf(form, setting.control);
    if (!control)
      EndMalformed(setting.line, form.name() + " has no control named " + setting.control + ".");
    controls.push_back(*control);
  }
  std::string button = CheckedButton(form, *dialog);

  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlSetting& setting = dialog->settings[i];
    try {
      form.SetControlValue(controls[i], setting.value);
    } catch (const platform::SetupError& refused) {
      EndMalformed(setting.line, controls[i] + " of " + form.name() + " cannot take '" +
                                     setting.value + "': " + refused.what());
    }
  }
  PressButton(form, *dialog, button, "dialog: " + form.name() + " -> " + button);
  return true;
}

void ReplayingStandIn::BetweenEvents(forms::Form& form) {
  const DialogResponse* press = replay_.NextPress();
  if (!press || !text::SameIgnoringCase(press->form, form.name())) return;
  // Every name is checked before anything is compared.
  std::vector<std::string> values;
  for (const ControlSetting& setting : press->settings) {
    try {
      values.push_back(form.ControlValue(setting.control));
    } catch (const platform::SetupError&) {
      EndMalformed(setting.line, form.name() + " has no control named " + setting.control +
                                     " that shows a value.");
    }
  }
  std::string button = CheckedButton(form, *press);
  std::string shown;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!ShowsValue(values[i], press->settings[i].value)) return;
    shown += ", " + press->settings[i].control + ": " + values[i];
  }
  replay_.TakePress();
  PressButton(form, *press, button, "press: " + form.name() + " -> " + button + shown);
}

unsigned ReplayingStandIn::DisplayMilliseconds() const {
  return replay_.display_milliseconds().value_or(forms::kDefaultDisplayMilliseconds);
}

std::string ReplayingStandIn::CheckedButton(const forms::Form& form,
                                            const DialogResponse& section) {
  std::optional<std::string> button = ControlOf(form, section.press);
  if (!button || form.ControlKind(*button) != kButtonKind)
    EndMalformed(section.line, "[" + section.section + "] presses " + section.press + ", but " +
                                   form.name() + " has no button of that name.");
  return *button;
}

void ReplayingStandIn::PressButton(forms::Form& form, const DialogResponse& section,
                                   const std::string& button, const std::string& transcript_line) {
  // A failure of the button's own Click handler goes where the form was shown (for a modeless
  // form, out of the DoEvents that let messages through), as for a person; only a button that
  // cannot be pressed at all is the file's fault.
  const forms::Control& pressed = form.control(button);
  if (!pressed.visible() || !pressed.enabled())
    EndMalformed(section.line, "[" + section.section + "] presses " + button + " of " +
                                   form.name() + ", but that button is " +
                                   (pressed.visible() ? "disabled." : "hidden."));
  Transcribe(transcript_line);
  form.Press(button);
}

void ReplayingStandIn::EndMalformed(int line, const std::string& reason) {
  EndUnattendedRun(setup_, "The response file '" + path_ + "' cannot be used: line " +
                               std::to_string(line) + ": " + reason);
}

RecordingStandIn::RecordingStandIn(std::string path, MessageTable table)
    : path_(std::move(path)), recording_(std::move(table)) {
  // Writes a recording without answers at once, replacing a file already at that path. A path that
  // cannot be written thus shows up while StartUnattendedRun is still setting up, and not after a
  // person's first answer.
  Save();
}

void RecordingStandIn::Answered(const forms::MessageBoxRequest& box, int answer) {
  recording_.AddBox(box.text, box.flags, answer);
  // Saving after each answer means that a run that breaks off still leaves a recording up to that
  // point.
  Save();
}

void RecordingStandIn::Pressed(forms::Form& form, const std::string& button) {
  // Takes the values as they stand at this call, including those the person left unchanged, so a
  // replay does not depend on the form's defaults for these controls.
  recording_.AddDialog(form.name(), InputValues(form), button);
  Save();
}

// The whole file is written anew because an answer may join a rule far up in it, which appending
// could not do.
void RecordingStandIn::Save() const { WriteWholeFile(path_, WriteResponseFile(recording_.file())); }

MessageTable LoadMessageTable() {
  HMODULE program = GetModuleHandleA(nullptr);
  std::vector<int> blocks;
  // The enumeration is finished when this call returns, so handing it the address of a local
  // vector is sound.
  EnumResourceNamesA(program, MAKEINTRESOURCEA(6), CollectStringBlock,
                     reinterpret_cast<LONG_PTR>(&blocks));
  MessageTable table;
  // Message 507, for instance, is found through block 32, which covers 496 to 511.
  for (int block : blocks) {
    // Block b of a string table holds the numbers (b - 1) * 16 to b * 16 - 1.
    for (int number = (block - 1) * 16; number < block * 16; ++number) {
      // Room for one character and the NUL is enough to learn whether the number has a text;
      // LoadMessage then fetches it in full. Unused numbers of a block give 0 and stay out of the
      // table.
      char probe[2];
      if (LoadStringA(program, static_cast<UINT>(number), probe, sizeof probe) > 0)
        table[number] = session::LoadMessage(number);
    }
  }
  return table;
}

void StartUnattendedRun(Setup& setup) {
  std::optional<std::string> response = EnvironmentValue(kResponseVariable);
  std::optional<std::string> record = EnvironmentValue(kRecordVariable);
  if (!response && !record) return;
  MessageTable table = LoadMessageTable();
  std::string problem;
  // Made first, so that even a run that ends on its response file has this run's transcript.
  std::string transcript;
  if (response && record) {
    problem = std::string("Both ") + kResponseVariable + " and " + kRecordVariable +
              " are set. Setup either replays a response file or records one: unset one of them.";
  } else {
    try {
      if (record) {
        // The table is copied and not moved, here and for the replay: if anything in this block
        // throws, the empty replay registered below still needs it.
        setup.unattended.Use(std::make_unique<RecordingStandIn>(*record, table));
      } else {
        std::string wanted = EnvironmentValue(kTranscriptVariable).value_or("");
        if (!wanted.empty()) {
          StartTranscript(wanted);
          // Set only once StartTranscript has succeeded, so after a failure there the empty replay
          // does not try to write to the same path.
          transcript = wanted;
        }
        ResponseFile file = ParseResponseFile(ReadWholeFile(*response));
        setup.unattended.Use(std::make_unique<ReplayingStandIn>(setup, *response, std::move(file),
                                                                table, transcript));
      }
      return;
    } catch (const ResponseFileError& malformed) {
      // Only the replay branch parses a file, so response is known to hold a path here.
      problem = "The response file '" + *response + "' cannot be used: " + malformed.what();
    } catch (const platform::SetupError& failure) {
      problem = failure.what();
    }
  }
  // Nobody may be at the screen: the box that tells why answers itself.
  setup.unattended.Use(
      std::make_unique<ReplayingStandIn>(setup, "", ResponseFile{}, table, transcript));
  EndUnattendedRun(setup, problem);
}

// The order matters: the log line comes first because QuitSetup closes the log, and the box comes
// before the session is shut down. EndProgram makes sure that control does not come back to
// callers, which have no path for going on.
void EndUnattendedRun(Setup& setup, const std::string& text) {
  WriteLogLine(setup, text);
  const std::string& title = setup.session.setup_title;
  session::ShowMessageBox(text, MB_OK | MB_ICONSTOP, title.empty() ? "Setup" : title);
  QuitSetup(setup, setup.session.background, session::kExitFailure);
  platform::EndProgram(session::kExitFailure);
}

}  // namespace driver
