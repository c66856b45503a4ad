#pragma once
// What the Windows tests share: scratch directories, paths of build outputs and extra drives,
// files as bytes, and the interception of the program's end and of message boxes.

#include <windows.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installer/platform/stand_in.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"

struct Setup;

namespace testing_support {

// A fresh directory (Windows path, ending with a backslash), removed with all it holds when
// the object goes.
class TempDirectory {
 public:
  // Made under root when given (a drive root such as "E:\"), else under %TEMP%.
  explicit TempDirectory(const std::string& root = "");
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Removes a directory tree; missing is fine.
void RemoveTree(const std::string& path);

// The Windows path of a Unix path (through drive Z:, which maps the Unix root).
std::string WindowsPathOfUnix(const std::string& unix_path);

// The Windows path of a file in the build tree, such as "bin/insthelp.dll".
std::string BuildOutputPath(const std::string& relative);

// The root ("E:\") of an extra drive that the test asked for (DRIVES in CMake), and the Unix
// directory behind it; empty when the test did not ask for that drive.
std::optional<std::string> ExtraDriveRoot(char letter);
std::optional<std::string> ExtraDriveBacking(char letter);
// Why the full-disk drive is only a plain directory here; empty when it is a real full disk.
std::string FullDiskSkipReason();

// Drives of their own (DRIVES "e:own=64m"): each a tmpfs that nothing but the test writes to,
// so that its free space, read at two moments, differs only by what the test wrote. Where no
// tmpfs can be mounted, such a drive is a plain directory on the disk that the tests running
// beside share; while this object lives, the free-space service then answers for it as for an
// empty drive of its size, in clusters of 4096 bytes. A test that compares free space reads
// it through the service.
class OwnDriveFigures {
 public:
  OwnDriveFigures();

 private:
  platform::Replaced<&platform::WindowsServices::GetDiskFreeSpaceA> replaced_;
};

// A program of the build tree started with its output (standard output and error) into a
// file: the process handle to wait for. CREATE_SUSPENDED in flags keeps its thread, which is
// then handed back in *thread (else closed).
platform::UniqueKernelHandle StartWithOutput(const std::string& command_line,
                                             const std::string& output_path, DWORD flags = 0,
                                             HANDLE* thread = nullptr);
struct FinishedProgram {
  DWORD exit_code = 999;
  std::string output;
};
// Waits (up to two minutes) for a program started so, and reads what it wrote.
FinishedProgram WaitForEnd(const platform::UniqueKernelHandle& process,
                           const std::string& output_path);

// What a window's interior shows on the screen now, pixel by pixel.
struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // row by row from the top
  COLORREF at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};
WindowPicture CaptureWindow(HWND window);

void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// An uninstall entry for the log as the installer leaves one at the end of an installation:
// its command line names the log, and it vouches for the log as it is now. The entry's name
// below the Uninstall key (the removal program deletes it once everything is removed).
std::string RegisterUninstallEntryFor(const std::string& log_path,
                                      const std::string& display_name = "");

// The texts the main sequence sets before anything is shown: the line feeds, the message
// title, the application title and the setup title made from it.
void SetStartUpTexts(::Setup& setup, const std::string& application_title);

// Thrown in place of ending the process while a ProgramEndCatcher lives.
struct ProgramEnded {
  UINT exit_code;
};
class ProgramEndCatcher {
 public:
  ProgramEndCatcher();

 private:
  platform::Replaced<&platform::WindowsServices::ExitProcess> replaced_;
};
// The exit code with which the call ended the program, or none when it returned.
std::optional<UINT> ExitCodeOf(const std::function<void()>& call);

// Stands in for the user at message boxes: records every box and gives the scripted answers
// in turn (IDOK once the script is used up, or the given default).
struct ShownMessageBox {
  std::string text;
  std::string title;
  UINT flags;
};
class ScriptedMessageBoxes {
 public:
  explicit ScriptedMessageBoxes(std::deque<int> answers = {}, int default_answer = IDOK);
  const std::vector<ShownMessageBox>& shown() const { return shown_; }

 private:
  std::deque<int> answers_;
  int default_answer_;
  std::vector<ShownMessageBox> shown_;
  platform::Replaced<&platform::WindowsServices::MessageBoxA> replaced_;
};

// Stands in for the user at the installer's dialogs while it lives: each modal form shown is
// answered by setting the scripted values and pressing the next scripted button, after checking
// that it is the form the script expects. A form the script does not expect fails the test and ends
// the run with a std::logic_error (a person would never come). Message boxes are left to the
// MessageBoxA service (ScriptedMessageBoxes).
struct FormPress {
  std::string form;
  std::string button;
  // Typed or chosen before the press, in order: (control, value) as SetControlValue takes them.
  std::vector<std::pair<std::string, std::string>> values{};
};
class ScriptedForms : public forms::StandIn {
 public:
  explicit ScriptedForms(std::deque<FormPress> presses);
  ~ScriptedForms() override;
  ScriptedForms(const ScriptedForms&) = delete;
  ScriptedForms& operator=(const ScriptedForms&) = delete;
  // The forms answered so far, by name.
  const std::vector<std::string>& answered() const { return answered_; }

  std::optional<int> AnswerFor(const forms::MessageBoxRequest&) override { return std::nullopt; }
  void Answered(const forms::MessageBoxRequest&, int) override {}
  bool ActOn(forms::Form& form) override;
  void Pressed(forms::Form&, const std::string&) override {}

 private:
  std::deque<FormPress> presses_;
  std::vector<std::string> answered_;
  forms::StandIn* previous_;
};

// Stands in for the user at one dialog while it lives: each time the form waits, it checks that
// it is that form and carries out the next of the given acts on it (which presses a button).
// A wait with no act left fails the test and ends the run with a std::logic_error.
class DialogActs : public forms::StandIn {
 public:
  DialogActs(std::string form, std::vector<std::function<void(forms::Form&)>> acts);
  ~DialogActs() override;
  DialogActs(const DialogActs&) = delete;
  DialogActs& operator=(const DialogActs&) = delete;
  // How often the form has waited so far.
  std::size_t shown() const { return next_; }

  std::optional<int> AnswerFor(const forms::MessageBoxRequest&) override { return std::nullopt; }
  void Answered(const forms::MessageBoxRequest&, int) override {}
  bool ActOn(forms::Form& form) override;
  void Pressed(forms::Form&, const std::string&) override {}

 private:
  std::string form_;
  std::vector<std::function<void(forms::Form&)>> acts_;
  std::size_t next_ = 0;
  forms::StandIn* previous_;
};

}  // namespace testing_support
