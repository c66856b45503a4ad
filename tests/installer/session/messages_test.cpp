// The message table as the running program holds it, and the message boxes.

#include "installer/session/messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installer/driver/setup.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "tests/support/test_support.h"

namespace session {
namespace {

using ::testing::ElementsAre;

// Every string of the program's string table: a block of 16 per resource.
BOOL CALLBACK CollectBlock(HMODULE module, LPCSTR, LPSTR name, LONG_PTR found) {
  // A string block is named by number, so the name pointer carries the number itself. Block b
  // holds strings (b - 1) * 16 to b * 16 - 1, so block 1 holds 0 to 15.
  auto block = static_cast<int>(reinterpret_cast<ULONG_PTR>(name));
  for (int n = (block - 1) * 16; n < block * 16; ++n) {
    // Eight bytes are enough because LoadStringA cuts a longer text to fit and still returns a
    // count above zero; an unused slot of the block returns 0 and is skipped.
    char text[8];
    if (LoadStringA(module, static_cast<UINT>(n), text, sizeof text) > 0)
      reinterpret_cast<std::vector<int>*>(found)->push_back(n);
  }
  // TRUE keeps the enumeration going to the next block.
  return TRUE;
}

std::vector<int> MessageNumbersInTable() {
  std::vector<int> numbers;
  // The enumeration calls back before it returns, so handing it the address of a local vector is
  // valid.
  EnumResourceNamesA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(6), CollectBlock,
                     reinterpret_cast<LONG_PTR>(&numbers));
  return numbers;
}

TEST(MessageTableTest, HoldsTheWholeTableExactly) {
  std::vector<int> numbers = MessageNumbersInTable();
  // The count together with both ends catches a lost or added message. The numbers are not sorted
  // here, so the checks on the ends rely on the blocks being enumerated in ascending order.
  EXPECT_EQ(numbers.size(), 156u);
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers.back(), 2208);
  // Texts with the characters that a resource compiler escapes, double blanks, and quotes.
  EXPECT_EQ(LoadMessage(463), "Microsoft Shared\\");
  EXPECT_EQ(LoadMessage(509), "Setup error:  Missing 'CommitAction()' or 'AbortAction()'.");
  EXPECT_EQ(LoadMessage(600), "Error determining disk space free for drive ");
  EXPECT_EQ(LoadMessage(1), "Setup Message");
}

TEST(MessageTableTest, FillsPlaceholdersAndRefusesUnknownNumbers) {
  EXPECT_EQ(LoadMessage(505, {{"|1", "Quillora Rirovoz"}}), "Quillora Rirovoz Setup");
  // Without pairs the raw text comes back, its placeholder still in place.
  EXPECT_EQ(LoadMessage(505), "|1 Setup");
  EXPECT_EQ(
      LoadMessage(906, {{"|1", "ncacn_ip_tcp"}, {"|2", "TCP/IP"}}),
      "The protocol sequence ncacn_ip_tcp (TCP/IP) is not supported or available on this machine");
  try {
    // Loading has to throw, and the failure text has to name the number asked for; returning
    // normally reaches ADD_FAILURE.
    LoadMessage(4242);
    ADD_FAILURE() << "an unknown number loaded";
  } catch (const platform::SetupError& failure) {
    EXPECT_THAT(failure.what(), ::testing::HasSubstr("4242"));
  }
}

struct LoggedLine {
  std::string heading, context, text;
};

// Catches what the logged message functions write to the log. The vectors are declared before the
// replacements that fill them, so they are destroyed after them, and setup_ comes last so that it
// goes while the replacements are still in place.
class LoggedMessageTest : public ::testing::Test {
 protected:
  std::vector<LoggedLine> errors_, warnings_;
  platform::Replaced<&platform::SetupToolkit::LogError> error_log_{
      [this](const std::string& h, const std::string& c, const std::string& t) -> long {
        errors_.push_back({h, c, t});
        return 0;
      }};
  platform::Replaced<&platform::SetupToolkit::LogWarning> warning_log_{
      [this](const std::string& h, const std::string& c, const std::string& t) -> long {
        warnings_.push_back({h, c, t});
        return 0;
      }};
  ::Setup setup_;
};

TEST_F(LoggedMessageTest, ShowsFirstThenLogsTheTextWithTheAnswer) {
  // The scripted answer has to come back to the caller and also end up in the log. The box shows
  // the bare text, since the answer is not known until the box has closed.
  testing_support::ScriptedMessageBoxes boxes({IDRETRY});
  EXPECT_EQ(ShowLoggedMessage(setup_.session, "Copy failed", MB_ABORTRETRYIGNORE, "T"), IDRETRY);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Copy failed");
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].heading, "ERROR:");
  EXPECT_EQ(errors_[0].context, "DURING THIS ACTION:");
  EXPECT_EQ(errors_[0].text, "Copy failed\n(User Responded with 'Retry')");
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(LoggedMessageTest, TheLogKindChoosesWarningOrError) {
  testing_support::ScriptedMessageBoxes boxes({IDYES, IDNO, IDOK});
  ShowLoggedWarning(setup_.session, "Sure?", MB_YESNO, "T");
  // Kind 3 ends up among the errors, as does the call that gives no kind; of the three calls, the
  // one through ShowLoggedWarning is the one logged as a warning.
  ShowLoggedMessage(setup_.session, "Odd kind", MB_YESNO, "T", 3);
  ShowLoggedMessage(setup_.session, "Default kind", MB_OK, "T");
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0].heading, "WARNING:");
  EXPECT_EQ(warnings_[0].text, "Sure?\n(User Responded with 'Yes')");
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0].text, "Odd kind\n(User Responded with 'No')");
  EXPECT_EQ(errors_[1].text, "Default kind\n(User Responded with 'OK')");
}

TEST(LoggedAnswerTextTest, NamesEveryAnswer) {
  // The Windows answers run from IDOK = 1 to IDNO = 7 without a gap, so answer n has its name at
  // index n - 1.
  const char* names[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
  for (int answer = 1; answer <= 7; ++answer)
    EXPECT_EQ(LoggedAnswerText("x", answer),
              std::string("x\n(User Responded with '") + names[answer - 1] + "')");
  // 0 and 8 lie just outside that range on either side and share the fallback name.
  EXPECT_EQ(LoggedAnswerText("x", 0), "x\n(User Responded with '(Unknown)')");
  EXPECT_EQ(LoggedAnswerText("x", 8), "x\n(User Responded with '(Unknown)')");
}

TEST(SetBusyPointerTest, NestsRequestsForTheHourglass) {
  ::Setup setup;
  // A request for the default pointer with no hourglass pending must leave the count at 0; a count
  // of -1 would swallow the next hourglass request.
  SetBusyPointer(setup.session, forms::kDefaultPointer);
  EXPECT_EQ(setup.session.busy_count, 0);
  EXPECT_EQ(forms::ScreenMousePointer(), forms::kDefaultPointer);
  SetBusyPointer(setup.session, forms::kHourglassPointer);
  SetBusyPointer(setup.session, forms::kHourglassPointer);
  // Two hourglass requests and one release leave a count of 1, so the hourglass stays until the
  // second release.
  SetBusyPointer(setup.session, forms::kDefaultPointer);
  EXPECT_EQ(setup.session.busy_count, 1);
  EXPECT_EQ(forms::ScreenMousePointer(), forms::kHourglassPointer);
  SetBusyPointer(setup.session, forms::kDefaultPointer);
  EXPECT_EQ(forms::ScreenMousePointer(), forms::kDefaultPointer);
  // Any other pointer is set at once and leaves the count alone.
  SetBusyPointer(setup.session, 1);
  EXPECT_EQ(forms::ScreenMousePointer(), 1);
  EXPECT_EQ(setup.session.busy_count, 0);
}

TEST(ShowMessageBoxTest, TheBoxIsUsableUnderTheHourglass) {
  forms::SetScreenMousePointer(forms::kHourglassPointer);
  // Starts at a value that is not the expected pointer, so the check below fails if the box is not
  // called.
  int pointer_during_box = -1;
  // Stands in for the system's box and so runs in the middle of ShowMessageBox, the one moment
  // when the temporary pointer can be seen.
  platform::Replaced<&platform::WindowsServices::MessageBoxA> box([&](HWND, LPCSTR, LPCSTR, UINT) {
    pointer_during_box = forms::ScreenMousePointer();
    return IDOK;
  });
  EXPECT_EQ(ShowMessageBox("text", MB_OK, "title"), IDOK);
  EXPECT_EQ(pointer_during_box, forms::kDefaultPointer);
  EXPECT_EQ(forms::ScreenMousePointer(), forms::kHourglassPointer);
  // The screen pointer outlives this test, so it is put back for the tests that follow.
  forms::SetScreenMousePointer(forms::kDefaultPointer);
}

}  // namespace
}  // namespace session
