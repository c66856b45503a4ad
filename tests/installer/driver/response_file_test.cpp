// Response files: reading, writing, matching boxes to rules, and the bookkeeping of a replay
// and of a recording.

#include "installer/driver/response_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace driver {
namespace {

using ::testing::HasSubstr;

// Feeds text to ParseResponseFile, turns structures back into text with WriteResponseFile, and
// drives ResponseReplay and ResponseRecording with nothing on screen: a box is just its text and
// its flags word. The tests share no state but the constant kTable; each builds its own file,
// replay or recording. A replay uses its answers up and a recording appends to its rules, so
// within a test the order of the calls is part of what is checked. The last test joins all the
// pieces: record, write, parse, replay.
constexpr int kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7;
// Button sets sit in the low four bits of the flags. The tests add icon and default-button bits to
// them, as in kRetryCancel | 48 = 53.
constexpr unsigned kOkOnly = 0, kOkCancel = 1, kAbortRetryIgnore = 2, kYesNoCancel = 3, kYesNo = 4,
                   kRetryCancel = 5;

// A few entries of the installer's table, with their real texts.
const MessageTable kTable = {
    {411, "Are you sure you want to Exit?"},
    {414, "Setup is not yet complete."},
    {415, "If you quit now, this product will not be correctly installed."},
    {416, "Quit the setup of this product?"},
    {451, "Application removal logfile '|1' not found.  Unable to continue."},
    {444, "  The file could not be installed."},
    {505, "|1 Setup"},
    {507, "An unexpected setup error has occurred!"},
    {2100, "OK"},
};

// The text mixes CRLF with bare LF, and upper with lower case in section names, keys and answers,
// because files are also typed by hand. Backslashes are plain characters, so a path may end in
// one. Blanks around a key and its value are dropped unless quotes hold them.
TEST(ResponseFileTest, ReadsTheDocumentedLayout) {
  ResponseFile file = ParseResponseFile(
      "; answers for the standard installation\r\n"
      "[Response]\r\n"
      "Version=1\r\n"
      "\r\n"
      "[Dialog1]\r\n"
      "Form=frmWelcome\r\n"
      "Press=cmdOK\r\n"
      "[dialog2]\n"
      "  form = frmOptions  \n"
      "TxtDestination = C:\\Program Files\\Quillora\\\n"
      "CheckFull=1\n"
      "TxtNote=\"  kept blanks  \"\n"
      "TxtEmpty=\n"
      "Press=CmdContinue\n"
      "[Message1]\n"
      "Number=507\n"
      "Answers=Retry, cancel,RETRY\n"
      "[Message2]\n"
      "Text=could not be installed\n"
      "Answers=Ignore\n");
  // ASSERT rather than EXPECT, here and at the other size checks: the lines after it index into
  // the vector and must not run when it is shorter.
  ASSERT_EQ(file.dialogs.size(), 2u);
  EXPECT_EQ(file.dialogs[0].form, "frmWelcome");
  EXPECT_EQ(file.dialogs[0].press, "cmdOK");
  EXPECT_TRUE(file.dialogs[0].settings.empty());
  const DialogResponse& options = file.dialogs[1];
  EXPECT_EQ(options.form, "frmOptions");
  EXPECT_EQ(options.line, 8);
  // Form= and Press= go to fields of their own and are not settings; the four left are
  // TxtDestination, CheckFull, TxtNote and TxtEmpty. An empty value still makes a setting.
  ASSERT_EQ(options.settings.size(), 4u);
  EXPECT_EQ(options.settings[0].control, "TxtDestination");
  EXPECT_EQ(options.settings[0].value, "C:\\Program Files\\Quillora\\");
  EXPECT_EQ(options.settings[0].line, 10);
  EXPECT_EQ(options.settings[1].value, "1");
  EXPECT_EQ(options.settings[2].value, "  kept blanks  ");
  EXPECT_EQ(options.settings[3].value, "");
  ASSERT_EQ(file.messages.size(), 2u);
  EXPECT_EQ(file.messages[0].number, 507);
  // Answers are a sequence, not a set: the second Retry stays, as it answers a third box.
  EXPECT_EQ(file.messages[0].answers, (std::vector<int>{kRetry, kCancel, kRetry}));
  EXPECT_FALSE(file.messages[1].number);
  EXPECT_EQ(file.messages[1].text, "could not be installed");
  EXPECT_EQ(file.messages[1].section, "Message2");
}

TEST(ResponseFileTest, WritesWhatItReadsBack) {
  ResponseFile file;
  file.dialogs.push_back({"Dialog1",
                          0,
                          "frmPath",
                          {{"txtPath", "C:\\Apps\\", 0},
                           {"txtBlank", " lead and trail ", 0},
                           {"txtQuoted", "\"quoted\"", 0},
                           {"txtHalfQuote", "\"half", 0},
                           {"txtEmpty", "", 0}},
                          "cmdOK"});
  file.dialogs.push_back({"Dialog2", 0, "frmOptions", {}, "CmdContinue"});
  file.messages.push_back({"Message1", 0, 507, "", {kRetry, kCancel}});
  file.messages.push_back(
      {"Message2", 0, std::nullopt, "  The file could not", {kAbort, kIgnore, kYes, kNo, kOk}});
  std::string text = WriteResponseFile(file);
  ResponseFile back = ParseResponseFile(text);
  ASSERT_EQ(back.dialogs.size(), 2u);
  for (std::size_t i = 0; i < file.dialogs[0].settings.size(); ++i)
    EXPECT_EQ(back.dialogs[0].settings[i].value, file.dialogs[0].settings[i].value) << i;
  EXPECT_EQ(back.dialogs[1].press, "CmdContinue");
  EXPECT_EQ(back.messages[0].number, 507);
  EXPECT_EQ(back.messages[1].text, "  The file could not");
  EXPECT_EQ(back.messages[1].answers, file.messages[1].answers);
  // Writing what was read must give the same bytes. This also covers the fields not compared one
  // by one above, such as the form names.
  EXPECT_EQ(WriteResponseFile(back), text);
  // The leading blanks of the text force the quotes. Answers are written by their standard names,
  // in the order given, whatever their numbers.
  EXPECT_THAT(text, HasSubstr("[Message2]\r\nText=\"  The file could not\"\r\n"
                              "Answers=Abort, Ignore, Yes, No, OK\r\n"));
}

TEST(ResponseFileTest, ReadsAndWritesTheDisplayTime) {
  // An absent key and DisplayTime=0 are different cases: the first gives nullopt, the second a
  // time of zero. Both ends of the range, 0 and 60000, are accepted.
  const struct {
    const char* line;
    std::optional<unsigned> milliseconds;
  } cases[] = {
      {"", std::nullopt},
      {"DisplayTime=0\n", 0u},
      {"DisplayTime=200\n", 200u},
      {"  displaytime = 60000 \n", 60000u},
      {"DisplayTime=\"15\"\n", 15u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ResponseFile file = ParseResponseFile(std::string("[Response]\nVersion=1\n") + c.line +
                                          "[Dialog1]\nForm=frmWelcome\nPress=cmdOK\n");
    EXPECT_EQ(file.display_milliseconds, c.milliseconds);
    EXPECT_EQ(file.dialogs.size(), 1u);
    std::string written = WriteResponseFile(file);
    EXPECT_EQ(ParseResponseFile(written).display_milliseconds, c.milliseconds);
    // The key may be written only when a time was set; writing 0 for an absent one would change
    // what the file means.
    EXPECT_EQ(written.find("DisplayTime") != std::string::npos, c.milliseconds.has_value());
  }
}

// A value takes one line of the file. Written as it is, the part after the break would be read as
// a line of its own, so the writer throws instead of producing a file that reads back differently.
TEST(ResponseFileTest, RefusesToWriteALineBreak) {
  ResponseFile file;
  file.dialogs.push_back({"Dialog1", 0, "frmPath", {{"txtPath", "two\nlines", 0}}, "cmdOK"});
  EXPECT_THROW(WriteResponseFile(file), std::invalid_argument);
}

// A text to refuse, the line the error must name, counted from 1, and a piece of the message it
// must contain.
struct Malformed {
  const char* text;
  int line;
  const char* reason;
};

TEST(ResponseFileTest, SaysWhichLineIsMalformedAndWhy) {
  const std::string head = "[Response]\nVersion=1\n";
  // Stops at the opening quote so that one constant serves several bad values; the case with
  // 'fast' checks that the value itself follows.
  const char* const kBadDisplayTime =
      "DisplayTime= must be a whole number of milliseconds from 0 to 60000, not '";
  // 4294967296 is 2 to the 32nd and would wrap to 0 in a 32-bit unsigned, so it shows that the
  // range check is not fooled by overflow. Section numbers must run 1, 2, 3 without gaps, repeats
  // or leading zeros: [Dialog01] is no section at all, while [Dialog2] in first place is a section
  // out of turn.
  const Malformed cases[] = {
      {"", 1, "must begin with [Response]"},
      {"; only a comment\n", 1, "must begin with [Response]"},
      {"Version=1\n", 1, "must begin with [Response]"},
      {"[Dialog1]\nForm=f\nPress=p\n", 1, "must begin with [Response]"},
      {"[Response]\n", 1, "no Version= key"},
      {"[Response]\nVersion=2\n", 2, "Version=2 is not a version"},
      {"[Response]\nVersion=1\nColour=blue\n", 3, "no key named Colour"},
      {"[Response]\nDisplayTime=fast\nVersion=1\n", 2,
       "DisplayTime= must be a whole number of milliseconds from 0 to 60000, not 'fast'"},
      {"[Response]\nVersion=1\nDisplayTime=-1\n", 3, kBadDisplayTime},
      {"[Response]\nVersion=1\nDisplayTime=60001\n", 3, kBadDisplayTime},
      {"[Response]\nVersion=1\nDisplayTime=4294967296\n", 3, kBadDisplayTime},
      {"[Response]\nVersion=1\nDisplayTime=\n", 3, kBadDisplayTime},
      {"[Response]\nVersion=1\nDisplayTime=1.5\n", 3, kBadDisplayTime},
      {"[Response]\nVersion=1\nDisplayTime=200ms\n", 3, kBadDisplayTime},
      {"[Response]\nVersion=1\nDisplayTime=0\nDisplayTime=0\n", 4, "given twice in [Response]"},
      {"[Response]\nVersion=1\n[Message1]\nNumber=507\nDisplayTime=0\nAnswers=OK\n", 5,
       "no key named DisplayTime"},
      {"[Response]\nVersion=1\n[Response]\n", 3, "only once"},
      {"[Response\nVersion=1\n", 1, "must end with ']'"},
      {"[Response]\nVersion=1\njust words\n", 3, "expected [Section] or Key=Value"},
      {"[Response]\nVersion=1\n=value\n", 3, "key name is missing"},
      {"[Response]\nVersion=1\n[Setup]\n", 3, "[Setup] is not a section"},
      {"[Response]\nVersion=1\n[Dialog01]\n", 3, "is not a section"},
      {"[Response]\nVersion=1\n[Dialog2]\nForm=f\nPress=p\n", 3, "[Dialog1] comes next"},
      {"[Response]\nVersion=1\n[Dialog1]\nForm=f\nPress=p\n[Dialog1]\n", 6, "[Dialog2] comes next"},
      {"[Response]\nVersion=1\n[Message2]\n", 3, "[Message1] comes next"},
      {"[Response]\nVersion=1\n[Dialog1]\nPress=p\n", 3, "no Form= key"},
      {"[Response]\nVersion=1\n[Dialog1]\nForm=f\n", 3, "no Press= key"},
      {"[Response]\nVersion=1\n[Dialog1]\nForm=\nPress=p\n", 4, "Form= is empty"},
      {"[Response]\nVersion=1\n[Dialog1]\nForm=f\nPress=\n", 5, "Press= is empty"},
      {"[Response]\nVersion=1\n[Dialog1]\nForm=f\ntxtA=1\nTXTA=2\nPress=p\n", 6,
       "given twice in [Dialog1] (first at line 5)"},
      {"[Response]\nVersion=1\n[Message1]\nAnswers=OK\n", 3, "needs Number= or Text="},
      {"[Response]\nVersion=1\n[Message1]\nNumber=507\nText=x\nAnswers=OK\n", 5,
       "both Number= and Text="},
      {"[Response]\nVersion=1\n[Message1]\nNumber=507\n", 3, "no Answers= key"},
      {"[Response]\nVersion=1\n[Message1]\nNumber=five\nAnswers=OK\n", 4, "not 'five'"},
      {"[Response]\nVersion=1\n[Message1]\nNumber=0\nAnswers=OK\n", 4, "must be a message number"},
      {"[Response]\nVersion=1\n[Message1]\nNumber=99999999999\nAnswers=OK\n", 4,
       "must be a message number"},
      {"[Response]\nVersion=1\n[Message1]\nNumber=507\nAnswers=Retry, Maybe\n", 5,
       "'Maybe' is not a message-box answer; use OK, Cancel, Abort, Retry, Ignore, Yes or No"},
      {"[Response]\nVersion=1\n[Message1]\nNumber=507\nAnswers=Retry,,Cancel\n", 5,
       "separated by commas"},
      {"[Response]\nVersion=1\n[Message1]\nNumber=507\nAnswers=\n", 5, "separated by commas"},
      {"[Response]\nVersion=1\n[Message1]\nNumber=507\nPress=OK\nAnswers=OK\n", 5,
       "no key named Press"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.text);
    // Only ResponseFileError is caught. Any other exception leaves the loop and fails the test, so
    // a malformed file may not surface as, say, a number conversion error.
    try {
      ParseResponseFile(c.text);
      ADD_FAILURE() << "read without complaint";
    } catch (const ResponseFileError& error) {
      EXPECT_EQ(error.line(), c.line);
      EXPECT_THAT(error.what(), HasSubstr(c.reason));
      EXPECT_THAT(error.what(), HasSubstr("line " + std::to_string(c.line) + ": "));
    }
  }
  // The control case: the opening that most texts above share is a complete file by itself, with
  // no dialogs and no messages. Those texts are therefore refused for what follows it.
  EXPECT_NO_THROW(ParseResponseFile(head));
}

// The parser has no message table and takes any positive number that fits; the check comes when a
// ResponseReplay is built. The parse stands outside the try block, so an error thrown there would
// fail the test.
TEST(ResponseFileTest, NumbersMustBeInTheMessageTable) {
  ResponseFile file = ParseResponseFile(
      "[Response]\nVersion=1\n[Message1]\nNumber=507\nAnswers=OK\n[Message2]\nNumber=4242\nAnswers="
      "OK\n");
  try {
    ResponseReplay replay(file, kTable);
    ADD_FAILURE() << "message 4242 taken";
  } catch (const ResponseFileError& error) {
    EXPECT_EQ(error.line(), 6);
    EXPECT_THAT(error.what(), HasSubstr("message 4242, which is not in the message table"));
  }
}

TEST(ResponseFileTest, AnswerNamesAndButtonSets) {
  EXPECT_EQ(AnswerOfName("retry"), kRetry);
  EXPECT_EQ(AnswerOfName("NO"), kNo);
  EXPECT_FALSE(AnswerOfName("Continue"));
  EXPECT_FALSE(AnswerOfName(""));
  // Names and ids must be inverse over the whole range 1 to 7. Outside it the name is empty, and
  // an empty name gives no answer, so an unknown id cannot turn into a valid one.
  for (int id = 1; id <= 7; ++id) EXPECT_EQ(AnswerOfName(NameOfAnswer(id)), id);
  EXPECT_EQ(NameOfAnswer(8), "");

  // The icon and default-button bits do not change the set: 306 is Abort/Retry/Ignore.
  EXPECT_EQ(ButtonNames(0), "OK");
  // The sums are 33 = 1 + 32, 306 = 2 + 48 + 256, 292 = 4 + 32 + 256 and 53 = 5 + 48. Names come
  // in the order of the buttons, not of the ids: set 3 lists Cancel last although its id is 2.
  EXPECT_EQ(ButtonNames(33), "OK, Cancel");
  EXPECT_EQ(ButtonNames(306), "Abort, Retry, Ignore");
  EXPECT_EQ(ButtonNames(3), "Yes, No, Cancel");
  EXPECT_EQ(ButtonNames(292), "Yes, No");
  EXPECT_EQ(ButtonNames(53), "Retry, Cancel");
  // Only sets 0 to 5 are known here; another value gives an empty list rather than a guess.
  EXPECT_TRUE(ButtonsOf(6).empty());
  EXPECT_TRUE(IsButtonOf(kCancel, kYesNoCancel));
  EXPECT_FALSE(IsButtonOf(kCancel, kYesNo));
  EXPECT_FALSE(IsButtonOf(kIgnore, kRetryCancel));
}

TEST(ResponseFileTest, BoxesShowTheMessagesTheyAreMadeOf) {
  const std::string& unexpected = kTable.at(507);
  // The message may stand anywhere in the box, because the installer puts the cause of an error in
  // front of it.
  EXPECT_TRUE(ShowsMessage("Path not found\n\n" + unexpected, unexpected));
  EXPECT_TRUE(ShowsMessage("AN UNEXPECTED SETUP ERROR HAS OCCURRED!", unexpected));
  std::string abort_box = kTable.at(414) + "\n\n" + kTable.at(415) + "\n\n" + kTable.at(416);
  for (int part : {414, 415, 416}) EXPECT_TRUE(ShowsMessage(abort_box, kTable.at(part))) << part;
  // A placeholder stands for any text, also across lines; the pieces keep their order.
  const std::string& missing_log = kTable.at(451);
  EXPECT_TRUE(ShowsMessage(
      "Application removal logfile 'C:\\TEMP\\a\nb.LOG' not found.  Unable to continue.",
      missing_log));
  EXPECT_TRUE(
      ShowsMessage("Application removal logfile '' not found.  Unable to continue.", missing_log));
  // Both fixed pieces are in this text, but the second stands before the first, so finding each
  // piece by itself is not enough.
  EXPECT_FALSE(
      ShowsMessage("' not found.  Unable to continue. Application removal logfile '", missing_log));
  EXPECT_FALSE(
      ShowsMessage("Application removal logfile 'x' not found. Unable to continue.", missing_log))
      << "one blank where the message has two";
  EXPECT_FALSE(ShowsMessage("An unexpected setup error", unexpected));

  // The best name for a box is the message with the most fixed text that it shows.
  EXPECT_EQ(MessageOfBox(abort_box, kTable), 415);
  EXPECT_EQ(MessageOfBox("Disk full\n\n" + unexpected, kTable), 507);
  // Short messages such as 505 "|1 Setup" and 2100 "OK" turn up in texts by chance.
  EXPECT_FALSE(MessageOfBox("Quillora Rirovoz Setup: press OK", kTable));
  // The limit on short messages belongs to MessageOfBox alone. ShowsMessage still matches 505
  // here, so a rule that names a short message can work.
  EXPECT_TRUE(ShowsMessage("Quillora Rirovoz Setup: press OK", kTable.at(505)));
  EXPECT_FALSE(MessageOfBox("Nothing of the table", kTable));
  EXPECT_EQ(DescribeBox(abort_box, kTable), "message 415");
  EXPECT_EQ(DescribeBox("Nothing of the table", kTable), "a box");
}

// Rules are tried in file order, and the first that matches and has answers left gives its next
// one. Message 507 contains the word "error", so its box fits both Message1 and Message3; the
// steps below use up the first and then fall through to the other.
TEST(ResponseFileTest, RulesGiveTheirAnswersInTurn) {
  ResponseReplay replay(
      ParseResponseFile("[Response]\nVersion=1\n"
                        "[Message1]\nNumber=507\nAnswers=Retry, Cancel\n"
                        "[Message2]\nText=could NOT be installed\nAnswers=Ignore\n"
                        "[Message3]\nText=error\nAnswers=Abort\n"
                        "[Message4]\nNumber=411\nAnswers=Yes\n"),
      kTable);
  std::string failure = "Disk full\n\n" + kTable.at(507);
  std::string copy_error = "Cannot read source file.  The file could not be installed.";
  auto answer = [&](const std::string& text, unsigned flags) {
    return replay.AnswerBox(text, flags);
  };

  // A box with one button answers itself and uses no rule.
  ResponseReplay::BoxOutcome single = answer(failure, kOkOnly | 48);
  EXPECT_EQ(single.kind, ResponseReplay::BoxOutcome::kSingleButton);
  EXPECT_EQ(single.answer, kOk);

  ResponseReplay::BoxOutcome first = answer(failure, kRetryCancel | 48);
  EXPECT_EQ(first.kind, ResponseReplay::BoxOutcome::kAnswered);
  EXPECT_EQ(first.answer, kRetry);
  EXPECT_EQ(first.rule->section, "Message1");
  EXPECT_EQ(answer(failure, kRetryCancel).answer, kCancel);
  // Message1 is used up; the next rule that matches ("error") answers.
  ResponseReplay::BoxOutcome third = answer(failure, kAbortRetryIgnore);
  EXPECT_EQ(third.answer, kAbort);
  EXPECT_EQ(third.rule->section, "Message3");
  // Message1 has given both its answers and Message3 its only one; the other two rules do not fit
  // this text.
  EXPECT_EQ(answer(failure, kRetryCancel).kind, ResponseReplay::BoxOutcome::kUnanswered);

  // This text does not contain "error", so Message2 is the one rule that fits, and a second box
  // finds it used up.
  EXPECT_EQ(answer(copy_error, kAbortRetryIgnore).answer, kIgnore);
  EXPECT_EQ(answer(copy_error, kAbortRetryIgnore).kind, ResponseReplay::BoxOutcome::kUnanswered);

  // An answer that the box does not offer is reported with the rule that gave it.
  ResponseReplay::BoxOutcome wrong = answer(kTable.at(411), kOkCancel);
  EXPECT_EQ(wrong.kind, ResponseReplay::BoxOutcome::kNotAButton);
  EXPECT_EQ(wrong.answer, kYes);
  EXPECT_EQ(wrong.rule->line, 12);
}

// Each call of NextDialog moves on, and past the end it returns null. The counter includes the
// call that found nothing, hence 3 for two sections.
TEST(ResponseFileTest, DialogsComeInTheOrderOfTheFile) {
  ResponseReplay replay(ParseResponseFile("[Response]\nVersion=1\n"
                                          "[Dialog1]\nForm=frmWelcome\nPress=cmdOK\n"
                                          "[Dialog2]\nForm=frmOptions\nPress=CmdContinue\n"),
                        kTable);
  EXPECT_EQ(replay.NextDialog()->form, "frmWelcome");
  EXPECT_EQ(replay.NextDialog()->form, "frmOptions");
  EXPECT_EQ(replay.NextDialog(), nullptr);
  EXPECT_EQ(replay.dialogs_asked(), 3);
}

// Press sections are numbered apart from dialogs and may stand between them. Their settings are
// not values to fill in but what the form must show before the button is pressed.
TEST(ResponseFileTest, PressesOfModelessFormsComeInTheOrderOfTheFile) {
  ResponseFile file = ParseResponseFile(
      "[Response]\nVersion=1\n"
      "[Press1]\nForm=frmCopy\nlblDestFile=README.TXT\nPress=cmdExit\n"
      "[Dialog1]\nForm=frmWelcome\nPress=cmdOK\n"
      "[press2]\nForm=frmCopy\nlblDestFile=Samples\\BROCHURE.QLD\nPress=cmdExit\n");
  ASSERT_EQ(file.presses.size(), 2u);
  EXPECT_EQ(file.dialogs.size(), 1u);
  EXPECT_EQ(file.presses[0].section, "Press1");
  EXPECT_EQ(file.presses[0].line, 3);
  ASSERT_EQ(file.presses[1].settings.size(), 1u);
  EXPECT_EQ(file.presses[1].settings[0].control, "lblDestFile");
  EXPECT_EQ(file.presses[1].settings[0].value, "Samples\\BROCHURE.QLD");
  EXPECT_EQ(ParseResponseFile(WriteResponseFile(file)).presses[1].settings[0].value,
            "Samples\\BROCHURE.QLD");

  ResponseReplay replay(file, kTable);
  // Unlike NextDialog, NextPress only looks, and TakePress moves on. The caller can thus ask again
  // and again until the form shows the awaited value. The name press2 keeps the spelling of the
  // file.
  EXPECT_EQ(replay.NextPress()->line, 3);
  EXPECT_EQ(replay.NextPress()->line, 3) << "looking does not use a press up";
  replay.TakePress();
  EXPECT_EQ(replay.NextPress()->section, "press2");
  replay.TakePress();
  EXPECT_EQ(replay.NextPress(), nullptr);

  // In turn: a number out of sequence, no Press= key, no Form= key.
  for (const char* misplaced :
       {"[Press2]\nForm=f\nPress=p\n", "[Press1]\nForm=f\n", "[Press1]\nPress=p\n"})
    EXPECT_THROW(ParseResponseFile(std::string("[Response]\nVersion=1\n") + misplaced),
                 ResponseFileError)
        << misplaced;
}

// The first argument is what the form shows, the second what the file waits for. They match when
// equal, or when the second is the end of the first and begins right after a backslash; case is
// ignored.
TEST(ResponseFileTest, APressWaitsForTheValueOrAPathEndingInIt) {
  const std::string shown = "C:\\Program Files\\Quillora\\Samples\\BROCHURE.QLD";
  EXPECT_TRUE(ShowsValue(shown, shown));
  EXPECT_TRUE(ShowsValue(shown, "brochure.qld"));
  EXPECT_TRUE(ShowsValue(shown, "Samples\\BROCHURE.QLD"));
  EXPECT_TRUE(ShowsValue("", ""));
  EXPECT_FALSE(ShowsValue(shown, "CHURE.QLD")) << "only whole names of the path";
  EXPECT_FALSE(ShowsValue(shown, "Samples"));
  // An empty value is the end of any text, so it may match only an empty one; otherwise such a
  // press would go off at once.
  EXPECT_FALSE(ShowsValue(shown, ""));
  EXPECT_FALSE(ShowsValue("BROCHURE.QLD", "Samples\\BROCHURE.QLD"));
}

TEST(ResponseFileTest, ARecordingReplaysTheSameAnswers) {
  struct Box {
    std::string text;
    unsigned flags;
    int answer;
  };
  std::string failure = "Disk full\n\n" + kTable.at(507);
  std::string abort_box = kTable.at(414) + "\n\n" + kTable.at(415) + "\n\n" + kTable.at(416);
  // The fourth box shows 507 and 411 together: on replay it meets the 507 rule first, so its
  // answer must be found there, after the answers of the first two boxes.
  const std::vector<Box> boxes = {
      {failure, kRetryCancel | 48, kRetry},
      {failure, kRetryCancel | 48, kCancel},
      {abort_box, kYesNo | 32 | 256, kNo},
      {kTable.at(411) + "\n" + failure, kYesNo, kYes},
      {"Finished", kOkOnly, kOk},
      {"Replace C:\\APP\\A.DLL?\nIt is newer than the file of this setup.", kYesNoCancel, kNo},
      {"Replace C:\\APP\\B.DLL?\nIt is newer than the file of this setup.", kYesNoCancel, kYes},
  };
  ResponseRecording recording(kTable);
  // Answers for the same message collect in one rule in the order of the calls. The fourth box
  // joins the 507 rule, which becomes Retry, Cancel, Yes. The two Replace boxes show no message of
  // the table and differ in the file name, so their rule is made from the line they share.
  for (const Box& box : boxes) recording.AddBox(box.text, box.flags, box.answer);
  recording.AddDialog("frmPath", {{"txtPath", "D:\\Apps\\", 0}}, "cmdOK");

  std::string written = WriteResponseFile(recording.file());
  EXPECT_THAT(written, HasSubstr("[Message1]\r\nNumber=507\r\nAnswers=Retry, Cancel, Yes\r\n"));
  EXPECT_THAT(written, HasSubstr("[Message2]\r\nNumber=415\r\nAnswers=No\r\n"));
  EXPECT_THAT(
      written,
      HasSubstr(
          "[Message3]\r\nText=It is newer than the file of this setup.\r\nAnswers=No, Yes\r\n"));
  // A box with one button answers itself on replay, so a rule for it would never be used.
  EXPECT_THAT(written, ::testing::Not(HasSubstr("Finished")));
  EXPECT_THAT(written,
              HasSubstr("[Dialog1]\r\nForm=frmPath\r\ntxtPath=D:\\Apps\\\r\nPress=cmdOK\r\n"));

  ResponseReplay replay(ParseResponseFile(written), kTable);
  // The boxes must come in the recorded order, since each takes the next answer of its rule. The
  // kind is compared with kUnanswered rather than kAnswered because "Finished" comes back as
  // kSingleButton.
  for (const Box& box : boxes) {
    ResponseReplay::BoxOutcome outcome = replay.AnswerBox(box.text, box.flags);
    EXPECT_NE(outcome.kind, ResponseReplay::BoxOutcome::kUnanswered) << box.text;
    EXPECT_EQ(outcome.answer, box.answer) << box.text;
  }
  // The 507 rule held three answers and the loop took them all; a used-up rule does not start
  // again from its first answer.
  EXPECT_EQ(replay.AnswerBox(failure, kRetryCancel).kind, ResponseReplay::BoxOutcome::kUnanswered);
  const DialogResponse* dialog = replay.NextDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->settings.at(0).value, "D:\\Apps\\");
}

}  // namespace
}  // namespace driver
