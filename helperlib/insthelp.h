#pragma once
// The exported interface of insthelp.dll. Every export is a stdcall function exported by its
// plain name (insthelp.def); callers bind them by name with GetProcAddress. Texts are ANSI,
// numbers 32-bit; no export lets an exception or a failure escape: a failure answers 0.

#include <windows.h>

extern "C" {

// 2 on Windows NT 4.x, 1 on Windows NT 3.51 and later 3.x, 0 anywhere else.
LONG WINAPI OSVersion();

// 1 when the calling thread's token (the process's when the thread has none) lists the
// built-in Administrators group, whatever the group's attributes; 0 otherwise or on failure.
LONG WINAPI RunningAsAdministrator();

}
