#pragma once
// Windows error codes: the code a failed call left, and the system's own description of one.

#include <windows.h>

#include <string>

namespace platform {

// The thread's last error, or the fallback when the call that failed did not set one: a
// failure is never reported as success.
DWORD LastErrorOr(DWORD fallback);

// The system's text for the error, without its line end; "Windows error N" when the system
// has none.
std::string SystemErrorText(DWORD error);

}  // namespace platform
