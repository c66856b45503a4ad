// Each export gives an answer that tells its arguments apart, so that a caller bound to the
// wrong export, or passing arguments in the wrong order or convention, gets a wrong answer.

#include <windows.h>

#include <cstring>

extern "C" {

LONG WINAPI CreateShortcut(LPCSTR target_path, LPCSTR link_name, LPCSTR description) {
  return 10000 * lstrlenA(target_path) + 100 * lstrlenA(link_name) + lstrlenA(description);
}

LONG WINAPI RunningAsAdministrator() { return 7; }

LONG WINAPI OSVersion() { return 5; }

// Writes the path it was given into the file of that path.
void WINAPI ModifyLogFile(LPCSTR log_path) {
  HANDLE file = ::CreateFileA(log_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, log_path, static_cast<DWORD>(lstrlenA(log_path)), &written, nullptr);
  ::CloseHandle(file);
}

LONG WINAPI IsFile1Older(LPCSTR file1_path, LPCSTR file2_path) {
  return 100 * lstrlenA(file1_path) + lstrlenA(file2_path);
}

// Command 2 fills the buffer as the real library does at most: 2047 characters and a zero.
// Any other command turns the text in place to upper case, up to its zero. The answer is the
// third argument, to show it arrived.
LONG WINAPI ProgManDDE(LONG command, LPSTR buffer, LONG third) {
  if (command == 2) {
    std::memset(buffer, 'G', 2047);
    buffer[2047] = '\0';
  } else {
    for (char* c = buffer; *c; ++c)
      if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
  return third;
}

}
