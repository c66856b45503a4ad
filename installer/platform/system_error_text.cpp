/*
 * Picks the code to report after a failed Windows call and turns such a code into text fit for a
 * message.
 */
#include "installer/platform/system_error_text.h"

#include "installer/platform/setup_error.h"

namespace platform {

DWORD LastErrorOr(DWORD fallback) {
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? error : fallback;
}

std::string SystemErrorText(DWORD error) {
  char* text = nullptr;
  // The system allocates the text and stores its address through the cast pointer; inserts such as
  // %1 stay literal, since no arguments are passed.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string result = length ? std::string(text, length) : WindowsErrorNumber(error);
  if (text) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
    result.pop_back();
  return result;
}

}  // namespace platform
