/*
 * Loads message texts from the string table, shows them in boxes and records them with the user's
 * answer in the install log. ShowLoggedMessage runs these steps in order: the box first, then the
 * log text, which needs the answer. SetBusyPointer keeps a count of open hourglass requests in the
 * setup state, and ShowMessageBox leaves that count alone.
 */
#include "installer/messages/messages.h"

#include <windows.h>

#include <vector>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/installlog/install_log.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"

namespace messages {

std::string LoadMessage(int number, const MessagePairs& pairs) {
  // The table is the string-table resource of the running program.
  std::vector<char> buffer(1024);
  int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(number), buffer.data(),
                           static_cast<int>(buffer.size()));
  // LoadStringA gives 0 for a missing string, so an empty one counts as missing too. A text longer
  // than 1023 characters arrives cut off.
  if (length <= 0)
    throw platform::SetupError(platform::kErrorInternal,
                               "Message " + std::to_string(number) + " is not in the message table.");
  return FillPlaceholders(std::string(buffer.data(), static_cast<std::size_t>(length)), pairs);
}

int ShowMessageBox(const std::string& text, int flags, const std::string& title) {
  // The box must be usable while the installer shows the hourglass.
  int pointer = forms::ScreenMousePointer();
  // Set directly rather than through SetBusyPointer, so that busy_count is unchanged when the old
  // pointer returns.
  forms::SetScreenMousePointer(forms::kDefaultPointer);
  int answer = forms::ShowMessageBox(text, title, static_cast<unsigned>(flags));
  forms::SetScreenMousePointer(pointer);
  return answer;
}

std::string LoggedAnswerText(const std::string& text, int answer) {
  // The names of the answers IDOK (1) to IDNO (7) have consecutive numbers: IDRETRY (4) gives
  // kAnswerNamesFirst + 3.
  int name_number = answer >= IDOK && answer <= IDNO ? kAnswerNamesFirst + answer - 1 : kAnswerUnknown;
  return text + "\n(" + LoadMessage(kUserResponded, {{"|1", LoadMessage(name_number)}}) + ")";
}

int ShowLoggedMessage(Setup& setup, const std::string& text, int flags, const std::string& title,
                      int log_kind) {
  int answer = ShowMessageBox(text, flags, title);
  std::string log_text = LoggedAnswerText(text, answer);
  // Any other kind is logged as an error.
  if (log_kind == kLogAsWarning)
    installlog::WriteLogWarning(setup, log_text);
  else
    installlog::WriteLogError(setup, log_text);
  return answer;
}

int ShowLoggedWarning(Setup& setup, const std::string& text, int flags, const std::string& title) {
  return ShowLoggedMessage(setup, text, flags, title, kLogAsWarning);
}

void LoadMessageTitle(Setup& setup) {
  try {
    setup.messages.message_title = LoadMessage(kMessageTitle);
  } catch (const platform::SetupError&) {
    // Text and title are given here in the code because the string table has just failed to supply
    // one.
    ShowLoggedMessage(setup, "An error occurred while initializing string resources used by Setup.",
                      MB_OK | MB_ICONSTOP, "");
    driver::QuitSetup(setup, setup.background, driver::kExitFailure);
  }
}

// Requests nest: after two hourglass calls and one default call the count is 1 and the hourglass
// stays. A surplus default call leaves the count at 0. Any other pointer is shown at once without
// changing the count, so the next hourglass or default call replaces it.
void SetBusyPointer(Setup& setup, int pointer) {
  if (pointer == forms::kHourglassPointer) {
    ++setup.messages.busy_count;
  } else if (pointer == forms::kDefaultPointer) {
    setup.messages.busy_count = setup.messages.busy_count > 0 ? setup.messages.busy_count - 1 : 0;
  } else {
    forms::SetScreenMousePointer(pointer);
    return;
  }
  forms::SetScreenMousePointer(setup.messages.busy_count > 0 ? forms::kHourglassPointer
                                                             : forms::kDefaultPointer);
}

}  // namespace messages
