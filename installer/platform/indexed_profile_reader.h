#pragma once
// GetPrivateProfileStringA from one parsed copy of each file (profile_index.h), for the run:
// the services table's default reader. The system's own reader reads its file again and
// searches it line by line for every question, which under Wine grows faster than the file.
//
// Each question asks the file's size and last-write time first, never by searching the
// directory: with GetFileAttributesExA where the system has it (from Windows NT 4.0 on, looked
// up at run time), which does not open the file and is some ten times faster under Wine than
// opening it; on Windows NT 3.51 through a handle. The file is read again when either changed;
// a file that went away, or that cannot be opened for reading when it is read, answers as a
// missing file does. The one known difference from the system's reader: a file that another
// program holds shut, unchanged since it was read, answers from its copy where the system's
// reader gives the default (on Windows NT 3.51, it too gives the default). Files are told
// apart by their full path, without regard to case. Questions that this reader does not
// index are handed to the system's reader unchanged: a null section (the list of sections)
// or a null key (the list of keys), a file not named by its full path (the system looks for
// it in the Windows directory), a file that begins with a byte-order mark, and every question
// where the system's ANSI code page has characters of two bytes (the index reads a file one
// byte a character).

#include <windows.h>

#include <string>

namespace platform {

// With GetPrivateProfileStringA's parameters and answers.
DWORD IndexedGetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer,
                                     DWORD size, LPCSTR file);

// The system's WritePrivateProfileStringA, after which the file's copy is dropped: a write
// followed by a read never answers from the copy before it, even where the file's time does
// not change (FAT keeps it in steps of two seconds).
BOOL WritePrivateProfileStringForgetting(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// Tests: asks the size and time through a handle, as on Windows NT 3.51, even where the
// system has GetFileAttributesExA.
void AskFileStampsByOpening(bool by_opening);

// Drops the copy of the file, for code that changes a profile file by other means (a copy
// made onto it).
void ForgetProfileFile(const std::string& file);

}  // namespace platform
