#pragma once
// Unattended runs: a response file replays a person's answers through the very same forms and
// message boxes, or a recording writes one down while a person installs
// (docs/unattended-runs.md). The environment variable INSTMAIN_RESPONSE names a file to
// replay, INSTMAIN_RECORD a file to record.

#include <memory>
#include <string>

#include "installer/driver/response_file.h"
#include "installer/launch/unattended_variables.h"
#include "installer/platform/stand_in.h"

struct Setup;

namespace driver {

// The stand-in of an unattended run, set as the forms toolkit's stand-in while it lives.
struct UnattendedRunState {
  UnattendedRunState() = default;
  UnattendedRunState(const UnattendedRunState&) = delete;
  UnattendedRunState& operator=(const UnattendedRunState&) = delete;
  ~UnattendedRunState();

  // Sets the stand-in for the forms toolkit and keeps it.
  void Use(std::unique_ptr<forms::StandIn> stand_in);

  std::unique_ptr<forms::StandIn> stand_in;
};

// Answers every box and dialog from a response file, and presses the buttons of modeless forms
// that it names once the form shows what the file says. What the file does not answer, or
// answers with a button or control that is not there, ends the installation (exit code 5)
// with a message that says so, also written to the install log.
class ReplayingStandIn : public forms::StandIn {
 public:
  // The table is the installer's message table; the file's message numbers must be in it
  // (else ResponseFileError). A transcript path (may be empty: none) names a file, already
  // made, to which every answer is appended as a line.
  ReplayingStandIn(Setup& setup, std::string path, ResponseFile file, MessageTable table,
                   std::string transcript_path = "");

  std::optional<int> AnswerFor(const forms::MessageBoxRequest& box) override;
  void Answered(const forms::MessageBoxRequest& box, int answer) override;
  bool ActOn(forms::Form& form) override;
  void Pressed(forms::Form&, const std::string&) override {}
  // Presses the button of the next [PressN] once its form shows the section's values.
  void BetweenEvents(forms::Form& form) override;
  // The file's DisplayTime=, else the toolkit's default.
  unsigned DisplayMilliseconds() const override;

 private:
  [[noreturn]] void EndMalformed(int line, const std::string& reason);
  // The form's spelling of the section's button; a section that names none ends the run.
  std::string CheckedButton(const forms::Form& form, const DialogResponse& section);
  // Presses the button as a person would, once the transcript has its line; a hidden or
  // disabled button ends the run.
  void PressButton(forms::Form& form, const DialogResponse& section, const std::string& button,
                   const std::string& transcript_line);

  // Failures to write are passed over: the installation matters more than its transcript.
  void Transcribe(const std::string& line) const;

  Setup& setup_;
  std::string path_;
  ResponseReplay replay_;
  std::string transcript_path_;
};

// Lets a person answer and writes down each answer: the file is written anew, whole and
// flushed, after every answer, so a run that is killed leaves a file that replays up to there.
class RecordingStandIn : public forms::StandIn {
 public:
  // Writes the file's first form at once; a SetupError when it cannot be written.
  RecordingStandIn(std::string path, MessageTable table);

  std::optional<int> AnswerFor(const forms::MessageBoxRequest&) override { return std::nullopt; }
  void Answered(const forms::MessageBoxRequest& box, int answer) override;
  bool ActOn(forms::Form&) override { return false; }
  void Pressed(forms::Form& form, const std::string& button) override;

 private:
  void Save() const;

  std::string path_;
  ResponseRecording recording_;
};

// Every message of the installer's table.
MessageTable LoadMessageTable();

// Reads INSTMAIN_RESPONSE and INSTMAIN_RECORD (and INSTMAIN_TRANSCRIPT with a replay) and
// sets the stand-in they ask for; nothing when neither is set. Both set, or a response file
// that is missing or malformed, or a record or transcript file that cannot be written, ends
// the installation (exit code 5) with a message that says
// so, before anything on the machine has changed. Runs before the main sequence.
void StartUnattendedRun(Setup& setup);

// Ends an unattended run that cannot go on: the text goes into the install log (when the
// temporary log is known) and is shown with an OK button (which a replay answers itself);
// then QuitSetup with exit code 5. Does not return.
[[noreturn]] void EndUnattendedRun(Setup& setup, const std::string& text);

}  // namespace driver
