// Stands in for the application-removal program in end-to-end runs: waits, as the real one
// must, until the installer named by "-w <pid>" has ended, then records the command line it
// was started with in a text file beside itself (its own path with the extension ".txt").

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main() {
  std::string command_line = GetCommandLineA();
  std::size_t wait = command_line.find(" -w ");
  if (wait != std::string::npos) {
    DWORD pid = std::strtoul(command_line.c_str() + wait + 4, nullptr, 10);
    if (HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
      WaitForSingleObject(process, 60000);
      CloseHandle(process);
    }
  }
  char own_path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, own_path, sizeof own_path);
  std::string record = own_path;
  std::size_t dot = record.find_last_of('.');
  record = (dot == std::string::npos ? record : record.substr(0, dot)) + ".txt";
  HANDLE file = CreateFileA(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, command_line.data(), static_cast<DWORD>(command_line.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
