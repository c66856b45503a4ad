#pragma once
// Message box styles (the flags of ShowMessageBox and ShowLoggedMessage) that more than one
// part of the installer asks its questions with.

#include <windows.h>

namespace session {

// Yes and No, the question mark, No the default (292).
inline constexpr int kYesNoQuestionSecondDefault = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
// Abort, Retry and Ignore, the exclamation mark, Retry the default (306).
inline constexpr int kAbortRetryIgnoreBox =
    MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION | MB_DEFBUTTON2;
// Retry and Cancel, the exclamation mark, Cancel the default (309).
inline constexpr int kRetryCancelBox = MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2;

}  // namespace session
