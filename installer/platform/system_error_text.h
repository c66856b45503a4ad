#pragma once
// The system's own description of a Windows error code.

#include <windows.h>

#include <string>

namespace platform {

// The system's text for the error, without its line end; "Windows error N" when the system
// has none.
std::string SystemErrorText(DWORD error);

}  // namespace platform
