// Placeholder until the toolkit's own functions land: every one answers failure.
#include "installer/platform/setup_toolkit.h"

namespace platform::toolkit {
long CreateShellFolder(const std::string&) { return 0; }
long CreateShellLink(const std::string&, const std::string&, const std::string&, const std::string&) { return 0; }
// Zero means registered for this call, while CreateShellLink uses it for failure, so the answer
// here has to be nonzero.
long SelfRegisterDll(const std::string&) { return 1; }
long RunToCompletion(const std::string&, int) { return 0; }
long WinPlatform() { return 0; }
long NTWithShell() { return 0; }
long CurrentDriveAllocationUnit() { return 0; }
long CurrentDriveFreeSpace() { return 0; }
// A length of 0 stands for no long name; the buffer is left unwritten.
long LongPathName(const std::string&, char*, long) { return 0; }
void CopyBlock(void*, const void*, long) {}
}  // namespace platform::toolkit
