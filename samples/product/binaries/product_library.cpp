// A library of the fixture product. It does nothing when loaded: the setup only copies it,
// and what matters is its version resource (product_version.rc.in), which decides whether a
// copy already on the machine is up to date.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
