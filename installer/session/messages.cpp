/*
 * Fetches numbered texts from the program's string table, shows message boxes and keeps the mouse
 * pointer in step with pending work. A logged box is shown first; its text and the answer's name
 * then go to the install log as a warning or an error. The count of hourglass requests lives in
 * the session, so nested operations share it.
 */
#include "installer/session/messages.h"

#include <windows.h>

#include <vector>

#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/session/install_log.h"

namespace session {

std::string LoadMessage(int number, const MessagePairs& pairs) {
  // The table is the string-table resource of the running program.
  std::vector<char> buffer(1024);
  int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(number), buffer.data(),
                           static_cast<int>(buffer.size()));
  // LoadStringA gives 0 for a number without a string, so an absent message throws here instead of
  // appearing as a blank box.
  if (length <= 0)
    throw platform::SetupError(platform::kErrorInternal,
                               "Message " + std::to_string(number) + " is not in the message table.",
                               GetLastError());
  return FillPlaceholders(std::string(buffer.data(), static_cast<std::size_t>(length)), pairs);
}

int ShowMessageBox(const std::string& text, int flags, const std::string& title) {
  // The box must be usable while the installer shows the hourglass.
  int pointer = forms::ScreenMousePointer();
  // The current pointer was read first because it is put back once the box closes; the session's
  // busy count is not touched.
  forms::SetScreenMousePointer(forms::kDefaultPointer);
  int answer = forms::ShowMessageBox(text, title, static_cast<unsigned>(flags));
  forms::SetScreenMousePointer(pointer);
  return answer;
}

std::string LoggedAnswerText(const std::string& text, int answer) {
  // Answer codes run from IDOK (1) to IDNO (7), in step with the name messages: 1 gives 2100 and 7
  // gives 2106. Any other answer, such as 0, gets 2107.
  int name_number =
      answer >= IDOK && answer <= IDNO ? kAnswerNamesFirst + answer - 1 : kAnswerUnknown;
  return text + "\n(" + LoadMessage(kUserResponded, {{"|1", LoadMessage(name_number)}}) + ")";
}

int ShowLoggedMessage(Session& session, const std::string& text, int flags,
                      const std::string& title, int log_kind) {
  int answer = ShowMessageBox(text, flags, title);
  std::string log_text = LoggedAnswerText(text, answer);
  if (log_kind == kLogAsWarning)
    session::WriteLogWarning(session, log_text);
  else
    session::WriteLogError(session, log_text);
  return answer;
}

int ShowLoggedWarning(Session& session, const std::string& text, int flags,
                      const std::string& title) {
  return ShowLoggedMessage(session, text, flags, title, kLogAsWarning);
}

void LoadMessageTitle(Session& session) {
  try {
    session.message_title = LoadMessage(kMessageTitle);
  } catch (const platform::SetupError&) {
    ShowLoggedMessage(session,
                      "An error occurred while initializing string resources used by Setup.",
                      MB_OK | MB_ICONSTOP, "");
    QuitSetup(session, session.background, kExitFailure);
  }
}

void SetBusyPointer(Session& session, int pointer) {
  if (pointer == forms::kHourglassPointer) {
    ++session.busy_count;
  } else if (pointer == forms::kDefaultPointer) {
    // Stops at zero, so a surplus release cannot cancel a later request. After two requests and
    // one release the count is 1 and the hourglass stays.
    session.busy_count = session.busy_count > 0 ? session.busy_count - 1 : 0;
  } else {
    forms::SetScreenMousePointer(pointer);
    return;
  }
  forms::SetScreenMousePointer(session.busy_count > 0 ? forms::kHourglassPointer
                                                      : forms::kDefaultPointer);
}

}  // namespace session
