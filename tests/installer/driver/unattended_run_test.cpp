// Unattended runs on real message boxes and forms: the replaying stand-in answers them (its
// answers press the real boxes and buttons), the recording stand-in writes down what a person
// did, and what they cannot answer ends the run with exit code 5 and a line in the install log.

#include "installer/driver/unattended_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installer/diskspace/disk_space.h"
#include "installer/diskspace/drive_table.h"
#include "installer/driver/setup.h"
#include "installer/platform/forms.h"
#include "installer/platform/install_log_format.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"
#include "tests/support/test_support.h"

namespace driver {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::ProgramEnded;

constexpr unsigned kRetryCancelExclamation = MB_RETRYCANCEL | MB_ICONEXCLAMATION;  // 53
// The flags are 4 + 32 + 256. The default button is No, but a replay must go by its rule and not
// by the default.
constexpr unsigned kYesNoQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;    // 292

// A small dialog with a control of each kind a response file fills in. Pressing cmdOK keeps
// the values as the click handler saw them and closes the dialog.
class TestDialog : public forms::Form {
 public:
  explicit TestDialog(const std::string& name = "frmTest") : forms::Form(Design(name)) {
    // The list is filled when the form loads, not when it is constructed, so a choice in it can be
    // made only after loading.
    on_load = [this] {
      control("lstGroups").AddItem("Accessories");
      control("lstGroups").AddItem("Tarn Ridge");
      // A person choosing a group fills the name box, as the program group dialog does.
      control("lstGroups").on_click = [this] {
        // This makes the order of filling visible: a name typed before the group is chosen would
        // be overwritten by the group.
        control("txtName").SetText(control("lstGroups").text());
      };
    };
    control("cmdOK").on_click = [this] {
      // The values are copied before the form hides. They are strings for each kind of control:
      // the chosen item, "0" or "1" for the check box, and the text.
      seen = {ControlValue("lstGroups"), ControlValue("chkFull"), ControlValue("txtName")};
      Hide();
    };
  }

  std::vector<std::string> seen;  // at the press of cmdOK: the group, the check box, the name

 private:
  // Static because it runs while the base class is being constructed, before the members of
  // TestDialog exist.
  static forms::FormDescription Design(const std::string& name) {
    using forms::ControlType;
    forms::FormDescription design;
    design.name = name;
    design.caption = "Test";
    design.width = 6000;
    design.height = 4000;
    // The caption of txtName is its starting text, which a later test uses to see that nothing was
    // filled in. The hidden text box and the disabled button exist for the cases that must be
    // refused.
    design.controls = {
        {.type = ControlType::kTextBox, .name = "txtName", .left = 120, .top = 120,
         .width = 3000, .height = 300, .caption = "Tarn Ridge"},
        {.type = ControlType::kCheckBox, .name = "chkFull", .left = 120, .top = 600,
         .width = 3000, .height = 300, .caption = "Full"},
        {.type = ControlType::kTextBox, .name = "txtHidden", .left = 120, .top = 900,
         .width = 3000, .height = 300, .visible = false},
        {.type = ControlType::kListBox, .name = "lstGroups", .left = 120, .top = 1200,
         .width = 3000, .height = 900},
        {.type = ControlType::kButton, .name = "cmdOK", .left = 3600, .top = 120, .width = 1200,
         .height = 400, .caption = "OK", .is_default = true},
        {.type = ControlType::kButton, .name = "cmdOff", .left = 3600, .top = 600, .width = 1200,
         .height = 400, .caption = "Off", .enabled = false},
    };
    return design;
  }
};

class UnattendedRunTest : public ::testing::Test {
 protected:
  // The log file exists, empty, before a test begins. The path is set in the Setup so that a line
  // can be logged even when logging has not been switched on.
  void SetUp() override {
    testing_support::WriteFileBytes(log_path_, "");
    setup_.log.temporary_log_path = log_path_;
  }

  void Replay(const std::string& response) {
    setup_.unattended.Use(std::make_unique<ReplayingStandIn>(setup_, response_path_,
                                                             ParseResponseFile(response), table_));
  }

  // A replay that writes its transcript; the transcript's path.
  std::string ReplayWithTranscript(const std::string& response) {
    std::string transcript = machine_ / "TRANSCRIPT.TXT";
    testing_support::WriteFileBytes(transcript, "");
    setup_.unattended.Use(std::make_unique<ReplayingStandIn>(
        setup_, response_path_, ParseResponseFile(response), table_, transcript));
    return transcript;
  }

  // Runs the step, which must end the program; the exit code.
  template <typename Step>
  UINT ExitCodeOf(Step&& step) {
    // The catcher must be alive while the step runs, because it is what turns the end of the
    // program into an exception that can be caught here.
    testing_support::ProgramEndCatcher end;
    try {
      step();
    } catch (const ProgramEnded& ended) {
      return ended.exit_code;
    }
    // A step that simply returns is a failure. The 0 returned afterwards differs from the 5 the
    // callers expect.
    ADD_FAILURE() << "the program did not end";
    return 0;
  }

  // The file is read and parsed again on each call, so the result shows the log as it is at that
  // moment.
  std::vector<platform::LogRecord> LogRecords(platform::LogRecordKind kind) const {
    std::vector<platform::LogRecord> found;
    for (const platform::LogRecord& record :
         platform::ParseInstallLog(testing_support::ReadFileBytes(log_path_)).records)
      if (record.kind == kind) found.push_back(record);
    return found;
  }

  // The texts of the log's error entries.
  std::vector<std::string> LoggedErrors() const {
    std::vector<std::string> texts;
    for (const platform::LogRecord& record : LogRecords(platform::LogRecordKind::kError))
      texts.push_back(record.fields.at(3));
    return texts;
  }

  // The order of these members matters: the paths are built from machine_, which must come first.
  // Members are destroyed in reverse, so setup_ goes first and the directory last, after whatever
  // might still use a file in it.
  testing_support::TempDirectory machine_;
  std::string log_path_ = machine_ / "INSTLOG.LOG";
  std::string response_path_ = machine_ / "ANSWERS.INI";
  MessageTable table_ = LoadMessageTable();
  ::Setup setup_;
};

TEST_F(UnattendedRunTest, TheMessageTableAndTheAnswerNamesAgree) {
  // The count is fixed on purpose to notice a table that loads only in part. Adding a message
  // means changing this number.
  EXPECT_EQ(table_.size(), 156u);
  EXPECT_EQ(table_.at(507), "An unexpected setup error has occurred!");
  // The seven names lie in the table in the order of the ids, so id 1 is at kAnswerNamesFirst and
  // id 7 at kAnswerNamesFirst + 6.
  for (int answer = IDOK; answer <= IDNO; ++answer)
    EXPECT_EQ(NameOfAnswer(answer), table_.at(session::kAnswerNamesFirst + answer - 1));
}

TEST_F(UnattendedRunTest, AnswersBoxesByNumberAndByText) {
  Replay(
      "[Response]\nVersion=1\n"
      "[Message1]\nNumber=507\nAnswers=Retry, Cancel\n"
      "[Message2]\nText=could not be INSTALLED\nAnswers=Ignore\n");
  std::string failure = "Path not found\n\n" + session::LoadMessage(507);
  EXPECT_EQ(session::ShowMessageBox(failure, kRetryCancelExclamation, "Setup"), IDRETRY);
  // A box with one button answers itself, with no rule for it.
  EXPECT_EQ(session::ShowMessageBox("Done.", MB_OK, "Setup"), IDOK);
  // The rule goes on with its second answer, so the "Done." box in between did not use one up.
  EXPECT_EQ(session::ShowMessageBox(failure, kRetryCancelExclamation, "Setup"), IDCANCEL);
  EXPECT_EQ(session::ShowMessageBox("Cannot read source file." + session::LoadMessage(444),
                                    MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION, "Setup"),
            IDIGNORE);
  EXPECT_TRUE(LoggedErrors().empty());
}

// The rule matches the box, but its answer OK is not among Yes and No. The run ends instead of
// pressing some other button, and the log names both the rule and the buttons on offer.
TEST_F(UnattendedRunTest, RefusesAButtonTheBoxDoesNotHave) {
  Replay("[Response]\nVersion=1\n[Message1]\nNumber=411\nAnswers=OK\n");
  EXPECT_EQ(ExitCodeOf([&] {
              session::ShowMessageBox(session::LoadMessage(411), kYesNoQuestion, "Setup");
            }),
            5u);
  // The first error is the reason. Ending the run can add a closing message after it, so the last
  // entry would be the wrong one to look at.
  EXPECT_THAT(LoggedErrors().front(),
              HasSubstr("'" + response_path_ +
                        "' cannot be used: line 3: [Message1] answers "
                        "message 411 with OK, but that box offers Yes, No."));
}

// The line goes into the install log whether logging had begun or not; when it had, it goes
// on in the same file, and the exit routine closes the log either way.
TEST_F(UnattendedRunTest, AnUnansweredBoxEndsTheRunWithALineInTheLog) {
  for (bool logging : {false, true}) {
    SCOPED_TRACE(logging ? "logging" : "not logging yet");
    testing_support::WriteFileBytes(log_path_, "");
    ::Setup setup;
    // When logging has not begun, this path is how the line that explains the end finds its file.
    setup.log.temporary_log_path = log_path_;
    if (logging) session::EnableInstallLog(setup.session, log_path_);
    setup.unattended.Use(std::make_unique<ReplayingStandIn>(
        setup, response_path_,
        ParseResponseFile("[Response]\nVersion=1\n[Message1]\nNumber=507\nAnswers=Retry\n"),
        table_));
    std::string failure = "Disk full\n\n" + session::LoadMessage(507);
    UINT code = ExitCodeOf([&] {
      // The rule holds a single answer. This call uses it, and the same box shown again below has
      // none left and ends the run.
      EXPECT_EQ(
          session::ShowLoggedMessage(setup.session, failure, kRetryCancelExclamation, "Setup"),
          IDRETRY);
      session::ShowLoggedMessage(setup.session, failure, kRetryCancelExclamation, "Setup");
    });
    EXPECT_EQ(code, 5u);
    std::vector<std::string> errors = LoggedErrors();
    ASSERT_FALSE(errors.empty());
    // The answered box (when logging), the line that says what was not answered, the
    // closing message of the failed installation.
    EXPECT_EQ(errors.size(), logging ? 3u : 2u);
    // Counted from the end, the explaining line has the same place in both passes: index 1 of 3
    // when logging, index 0 of 2 when not.
    EXPECT_THAT(
        errors.at(errors.size() - 2),
        HasSubstr("Setup stopped: the response file '" + response_path_ +
                  "' does not answer message 507 (Retry, Cancel). The box says: Disk full"));
    EXPECT_THAT(errors.back(), HasSubstr("Setup was not completed successfully."));
    // One start and one stop in either pass: the refusal does not begin a log that is already
    // running a second time, and the log is not closed twice.
    EXPECT_EQ(LogRecords(platform::LogRecordKind::kEnable).size(), 1u);
    EXPECT_EQ(LogRecords(platform::LogRecordKind::kDisable).size(), 1u);
  }
}

// The form, the check box and the button are written in another case than in the design, so names
// must be matched without regard to case. The settings are applied in file order, with the group
// before the name.
TEST_F(UnattendedRunTest, FillsADialogThroughItsControlsAndPressesItsButton) {
  Replay(
      "[Response]\nVersion=1\n"
      "[Dialog1]\nForm=FRMTEST\nlstGroups=Accessories\nchkfull=1\ntxtName=My Group\nPress=cmdok\n");
  TestDialog dialog;
  dialog.ShowModal();
  // The list's click handler ran (it would have filled the name), then the typed name came.
  EXPECT_THAT(dialog.seen, ElementsAre("Accessories", "1", "My Group"));
  EXPECT_FALSE(dialog.visible());
}

// A file that keeps nothing up hands its time to the toolkit, and its dialogs and boxes are
// answered all the same; without the key the toolkit's default holds.
TEST_F(UnattendedRunTest, ADisplayTimeOfZeroStillAnswersDialogsAndBoxes) {
  Replay("[Response]\nVersion=1\n");
  EXPECT_EQ(forms::CurrentStandIn()->DisplayMilliseconds(), forms::kDefaultDisplayMilliseconds);

  std::string transcript = ReplayWithTranscript(
      "[Response]\nVersion=1\nDisplayTime=0\n"
      "[Dialog1]\nForm=frmTest\nchkFull=1\nPress=cmdOK\n"
      "[Message1]\nNumber=411\nAnswers=No\n");
  EXPECT_EQ(forms::CurrentStandIn()->DisplayMilliseconds(), 0u);
  TestDialog dialog;
  dialog.ShowModal();
  EXPECT_THAT(dialog.seen, ElementsAre("", "1", "Tarn Ridge"));
  EXPECT_EQ(session::ShowMessageBox(session::LoadMessage(411), kYesNoQuestion, "Setup"), IDNO);
  EXPECT_EQ(session::ShowMessageBox("Done.", MB_OK, "Setup"), IDOK);
  EXPECT_EQ(testing_support::ReadFileBytes(transcript),
            "dialog: frmTest -> cmdOK\r\n"
            "box: [Setup] Are you sure you want to Exit? -> No\r\n"
            "box: [Setup] Done. -> OK\r\n");
}

// The installer's own dialogs are answered by their form names, each showing by the next
// section: here the disk-space dialog, whose Exit Setup is declined before Change Drive, and
// which comes again and is answered with Install Now.
TEST_F(UnattendedRunTest, AnswersTheDiskSpaceDialogByItsFormName) {
  Replay(
      "[Response]\nVersion=1\n"
      "[Dialog1]\nForm=frmDskSpace\nPress=cmdExit\n"
      "[Message1]\nNumber=411\nAnswers=No\n"
      "[Dialog2]\nForm=frmDskSpace\nPress=cmdChgDrv\n"
      "[Dialog3]\nForm=frmDskSpace\nPress=cmdInstall\n");
  diskspace::DiskSpaceState disk;
  diskspace::AddDriveEntry(disk, 'D', 0, 4096);
  disk.drives[0].space_needed = 4096;
  EXPECT_EQ(diskspace::ShowDiskSpaceDialog(setup_.session, disk), 2);
  EXPECT_EQ(diskspace::ShowDiskSpaceDialog(setup_.session, disk), 1);
}

// The transcript an administrator reads afterwards: every dialog pressed and every box
// answered, a box that answered itself too, each on one line.
TEST_F(UnattendedRunTest, ATranscriptShowsEveryAnswerGiven) {
  std::string transcript = ReplayWithTranscript(
      "[Response]\nVersion=1\n[Dialog1]\nForm=frmTest\nPress=cmdOK\n"
      "[Message1]\nNumber=411\nAnswers=No\n");
  TestDialog dialog;
  dialog.ShowModal();
  session::ShowMessageBox(session::LoadMessage(411), kYesNoQuestion, "Setup");
  session::ShowMessageBox("Two\nlines.", MB_OK, "Done");
  EXPECT_EQ(testing_support::ReadFileBytes(transcript),
            "dialog: frmTest -> cmdOK\r\n"
            "box: [Setup] Are you sure you want to Exit? -> No\r\n"
            "box: [Done] Two\\nlines. -> OK\r\n");
}

TEST_F(UnattendedRunTest, WhatADialogOrPressSectionCannotDoEndsTheRun) {
  struct Case {
    std::string dialogs;
    std::string logged;
    bool modeless = false;  // the form is shown modeless and messages are let through
  };
  const Case cases[] = {
      {"", "does not answer the 1st dialog shown, frmTest."},
      {"[Dialog1]\nForm=frmOther\nPress=cmdOK\n",
       "does not answer the 1st dialog shown, frmTest: its [Dialog1] (line 3) answers frmOther."},
      {"[Dialog1]\nForm=frmTest\ntxtName=changed\ntxtNone=1\nPress=cmdOK\n",
       "cannot be used: line 6: frmTest has no control named txtNone."},
      {"[Dialog1]\nForm=frmTest\nchkFull=maybe\nPress=cmdOK\n",
       "cannot be used: line 5: chkFull of frmTest cannot take 'maybe': "},
      {"[Dialog1]\nForm=frmTest\ntxtHidden=x\nPress=cmdOK\n",
       "cannot be used: line 5: txtHidden of frmTest cannot take 'x': "},
      {"[Dialog1]\nForm=frmTest\nPress=txtName\n",
       "cannot be used: line 3: [Dialog1] presses txtName, but frmTest has no button of that "
       "name."},
      {"[Dialog1]\nForm=frmTest\nPress=cmdOff\n",
       "cannot be used: line 3: [Dialog1] presses cmdOff of frmTest, but that button is disabled."},
      {"[Press1]\nForm=frmTest\ntxtNone=1\nPress=cmdOK\n",
       "cannot be used: line 5: frmTest has no control named txtNone that shows a value.", true},
      {"[Press1]\nForm=frmTest\nPress=txtName\n",
       "cannot be used: line 3: [Press1] presses txtName, but frmTest has no button of that name.",
       true},
      {"[Press1]\nForm=frmTest\nPress=cmdOff\n",
       "cannot be used: line 3: [Press1] presses cmdOff of frmTest, but that button is disabled.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogs);
    testing_support::WriteFileBytes(log_path_, "");
    ::Setup setup;
    setup.log.temporary_log_path = log_path_;
    setup.unattended.Use(std::make_unique<ReplayingStandIn>(
        setup, response_path_, ParseResponseFile("[Response]\nVersion=1\n" + c.dialogs), table_));
    TestDialog dialog;
    EXPECT_EQ(ExitCodeOf([&] {
                if (!c.modeless) return dialog.ShowModal();
                dialog.Show();
                forms::DoEvents();
              }),
              5u);
    ASSERT_FALSE(LoggedErrors().empty());
    EXPECT_THAT(LoggedErrors().front(), HasSubstr(c.logged));
    // Names are checked before a value goes in.
    EXPECT_EQ(dialog.control("txtName").text(), "Tarn Ridge");
  }
}

// A modeless form, as the copy dialog is: its button is pressed at the first moment messages
// are let through while it shows what the press section waits for, each press once, in turn.
TEST_F(UnattendedRunTest, PressesAModelessFormsButtonOnceItShowsTheValue) {
  std::string transcript = ReplayWithTranscript(
      "[Response]\nVersion=1\n"
      "[Press1]\nForm=frmTest\ntxtName=B.TXT\nPress=cmdOK\n"
      "[Press2]\nForm=frmTest\ntxtName=C.TXT\nPress=cmdOK\n");
  TestDialog dialog;
  dialog.Show();
  auto shows = [&](const std::string& file) {
    dialog.seen.clear();
    dialog.Show();
    dialog.control("txtName").SetText(file);
    forms::DoEvents();
    return dialog.seen.empty() ? std::string("not pressed") : dialog.seen.back();
  };
  EXPECT_EQ(shows("C:\\Q\\A.TXT"), "not pressed");
  EXPECT_EQ(shows("C:\\Q\\C.TXT"), "not pressed") << "the second press waits for the first";
  EXPECT_EQ(shows("C:\\Q\\B.TXT"), "C:\\Q\\B.TXT");
  EXPECT_EQ(shows("C:\\Q\\B.TXT"), "not pressed") << "a press is used once";
  // While a modal dialog is up the modeless form cannot be used: it waits.
  EnableWindow(dialog.window(), FALSE);
  EXPECT_EQ(shows("C:\\Q\\C.TXT"), "not pressed");
  EnableWindow(dialog.window(), TRUE);
  EXPECT_EQ(shows("C:\\Q\\C.TXT"), "C:\\Q\\C.TXT");
  EXPECT_EQ(testing_support::ReadFileBytes(transcript),
            "press: frmTest -> cmdOK, txtName: C:\\Q\\B.TXT\r\n"
            "press: frmTest -> cmdOK, txtName: C:\\Q\\C.TXT\r\n");
}

TEST_F(UnattendedRunTest, RecordsWhatAPersonAnsweredAndReplaysIt) {
  std::string record_path = machine_ / "RECORDED.INI";
  std::string failure = "Disk full\n\n" + session::LoadMessage(507);
  std::string exit_question = session::LoadMessage(411);
  // The same boxes are shown while recording and while replaying. The elements of a braced list
  // are evaluated from left to right, so the boxes come in the written order, on which the answers
  // depend.
  auto show_boxes = [&] {
    return std::vector<int>{
        session::ShowMessageBox(failure, kRetryCancelExclamation, "Setup"),
        session::ShowMessageBox("Finished.", MB_OK, "Setup"),
        session::ShowMessageBox(failure, kRetryCancelExclamation, "Setup"),
        session::ShowMessageBox(exit_question, kYesNoQuestion, "Setup"),
    };
  };
  {
    ::Setup setup;
    setup.unattended.Use(std::make_unique<RecordingStandIn>(record_path, table_));
    // The file is written as soon as the recorder exists and is already a valid response file,
    // with no dialogs or messages.
    EXPECT_EQ(testing_support::ReadFileBytes(record_path), "[Response]\r\nVersion=1\r\n");
    // This plays the person and needs an answer for the one-button box too, although that box is
    // not recorded.
    testing_support::ScriptedMessageBoxes person({IDRETRY, IDOK, IDCANCEL, IDNO});
    EXPECT_THAT(show_boxes(), ElementsAre(IDRETRY, IDOK, IDCANCEL, IDNO));

    // A person chooses a group, types a name and presses OK.
    TestDialog dialog;
    // Loading first fills the list, so that there is an item to choose before the dialog is shown.
    dialog.Load();
    // The index counts from 0, so 1 is "Tarn Ridge", the second item added.
    dialog.control("lstGroups").SetListIndex(1);
    dialog.control("txtName").SetText("My Group");
    // The click is posted, not sent, so it waits in the message queue until ShowModal runs its
    // loop. Sent directly, it would press the button before the dialog was up.
    PostMessageA(dialog.control("cmdOK").window(), BM_CLICK, 0, 0);
    dialog.ShowModal();
    ASSERT_THAT(dialog.seen, ElementsAre("Tarn Ridge", "0", "My Group"));
  }
  // The list comes before the text box, although the design has them the other way round. In
  // design order the click handler of the list would replace "My Group" with "Tarn Ridge" on
  // replay. The hidden text box and the "Finished." box are left out, and dialogs come before
  // messages whatever order they were shown in.
  EXPECT_EQ(testing_support::ReadFileBytes(record_path),
            "[Response]\r\nVersion=1\r\n"
            "\r\n[Dialog1]\r\nForm=frmTest\r\nlstGroups=Tarn Ridge\r\nchkFull=0\r\n"
            "txtName=My Group\r\nPress=cmdOK\r\n"
            "\r\n[Message1]\r\nNumber=507\r\nAnswers=Retry, Cancel\r\n"
            "\r\n[Message2]\r\nNumber=411\r\nAnswers=No\r\n");
  // No side file with this ending may be left next to the recording.
  EXPECT_FALSE(testing_support::FileExists(record_path + ".new"));

  // Replayed, the same boxes get the same answers and the dialog the same values.
  Replay(testing_support::ReadFileBytes(record_path));
  EXPECT_THAT(show_boxes(), ElementsAre(IDRETRY, IDOK, IDCANCEL, IDNO));
  TestDialog dialog;
  dialog.ShowModal();
  EXPECT_THAT(dialog.seen, ElementsAre("Tarn Ridge", "0", "My Group"));
}

// Sets both variables for the length of a scope. A null pointer removes a variable, so a test can
// leave either one unset, and the destructor removes both so that later tests in this process do
// not start an unattended run.
class EnvironmentVariables {
 public:
  EnvironmentVariables(const char* response, const char* record) {
    SetEnvironmentVariableA(launch::kResponseVariable, response);
    SetEnvironmentVariableA(launch::kRecordVariable, record);
  }
  ~EnvironmentVariables() {
    SetEnvironmentVariableA(launch::kResponseVariable, nullptr);
    SetEnvironmentVariableA(launch::kRecordVariable, nullptr);
  }
};

TEST_F(UnattendedRunTest, StartsFromTheEnvironment) {
  testing_support::WriteFileBytes(response_path_, "[Response]\nVersion=1\n");
  {
    EnvironmentVariables replay(response_path_.c_str(), nullptr);
    StartUnattendedRun(setup_);
    EXPECT_NE(dynamic_cast<ReplayingStandIn*>(forms::CurrentStandIn()), nullptr);
  }
  std::string record_path = machine_ / "RECORDED.INI";
  {
    EnvironmentVariables record(nullptr, record_path.c_str());
    StartUnattendedRun(setup_);
    EXPECT_NE(dynamic_cast<RecordingStandIn*>(forms::CurrentStandIn()), nullptr);
    EXPECT_TRUE(testing_support::FileExists(record_path));
  }
  {
    ::Setup setup;
    EnvironmentVariables none(nullptr, nullptr);
    StartUnattendedRun(setup);
    EXPECT_EQ(setup.unattended.stand_in, nullptr);
  }
}

TEST_F(UnattendedRunTest, EndsOnUnusableResponseFilesBeforeAnythingElse) {
  std::string malformed = machine_ / "MALFORMED.INI";
  testing_support::WriteFileBytes(
      malformed, "[Response]\r\nVersion=1\r\n[Message1]\r\nNumber=4242\r\nAnswers=OK\r\n");
  std::string missing = machine_ / "MISSING.INI";
  // The directory in this path does not exist, which is why Windows reports error 3, path not
  // found, and not a missing file.
  std::string unwritable = machine_ / "NO-SUCH-DIRECTORY\\RECORDED.INI";
  struct Case {
    const char* response;
    const char* record;
    std::string logged;
  };
  // The first case sets both variables, to a malformed file and to a path that cannot be written,
  // yet the log names only the conflict: that check comes before either path is used. The pointers
  // refer to the strings above, which must outlive the array.
  const Case cases[] = {
      {malformed.c_str(), unwritable.c_str(),
       "Both INSTMAIN_RESPONSE and INSTMAIN_RECORD are set. Setup either replays a response file "
       "or records one: unset one of them."},
      {missing.c_str(), nullptr,
       "The response file '" + missing + "' named by INSTMAIN_RESPONSE does not exist."},
      {malformed.c_str(), nullptr,
       "The response file '" + malformed +
           "' cannot be used: line 3: [Message1] names message "
           "4242, which is not in the message table"},
      {nullptr, unwritable.c_str(),
       "The response file '" + unwritable +
           "' named by INSTMAIN_RECORD cannot be written "
           "(Windows error 3)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    testing_support::WriteFileBytes(log_path_, "");
    ::Setup setup;
    // Known here only so that the message can be read back from the log.
    setup.log.temporary_log_path = log_path_;
    // The variables last until the end of this pass, so they are still set when StartUnattendedRun
    // reads them and are gone before the next case.
    EnvironmentVariables variables(c.response, c.record);
    EXPECT_EQ(ExitCodeOf([&] { StartUnattendedRun(setup); }), 5u);
    ASSERT_FALSE(LoggedErrors().empty());
    // Here the whole text is compared and not just a part, because it is what tells the user which
    // variable or file to correct.
    EXPECT_EQ(LoggedErrors().front(), c.logged);
  }
}

}  // namespace
}  // namespace driver
