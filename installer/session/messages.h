#pragma once
// The numbered messages and the message boxes: plain ones, and logged ones that also record
// the text and the user's answer in the install log.

#include <string>

#include "installer/session/message_text.h"
#include "installer/session/session.h"

namespace session {

// Numbers of the messages that code refers to by name.
enum MessageNumber : int {
  kMessageTitle = 1,
  kSetupTitle = 505,
  kSetupListCorrupt = 506,
  kUnexpectedError = 507,
  kMissingCommitOrAbort = 509,
  kNoDefaultDirectory = 500,
  kLogFileNotFound = 451,
  kInvalidCommandLine = 452,
  kRemovalProgramNotFound = 453,
  kLogErrorHeading = 2002,
  kLogWarningHeading = 2003,
  kLogContextHeading = 2004,
  kUserResponded = 2012,
  kAnswerNamesFirst = 2100,  // 2100 OK ... 2106 No
  kAnswerUnknown = 2107,
};

// Log kinds of ShowLoggedMessage.
inline constexpr int kLogAsError = 1;
inline constexpr int kLogAsWarning = 2;

// The message with its placeholders filled in; a number not in the table is a run-time
// failure.
std::string LoadMessage(int number, const MessagePairs& pairs = {});

int ShowMessageBox(const std::string& text, int flags, const std::string& title);
int ShowLoggedMessage(Session& session, const std::string& text, int flags,
                      const std::string& title, int log_kind = kLogAsError);
int ShowLoggedWarning(Session& session, const std::string& text, int flags,
                      const std::string& title);

// The log text of a logged message box: the text, a line feed, and the answer's name.
std::string LoggedAnswerText(const std::string& text, int answer);

void LoadMessageTitle(Session& session);

// 11 asks for the hourglass, 0 gives one request back; any other value sets that pointer.
void SetBusyPointer(Session& session, int pointer);

}  // namespace session
