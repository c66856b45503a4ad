// A program with one import that Windows NT 3.51 lacks, for showing that the import check
// refuses it. Built, never run. The function is declared here because the headers, set to
// Windows NT 4.0, rightly hide it.
#include <windows.h>

extern "C" __declspec(dllimport) ULONGLONG WINAPI GetTickCount64();

int main() { return static_cast<int>(GetTickCount64() & 1); }
