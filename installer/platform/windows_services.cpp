#include "installer/platform/windows_services.h"

#include <rpc.h>

#include <string_view>
#include <vector>

#include "installer/platform/indexed_profile_reader.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/whole_file.h"

namespace platform {
namespace {

bool ActivateWindowByTitleReal(const std::string& title) {
  HWND window = ::FindWindowA(nullptr, title.c_str());
  if (!window) return false;
  // A minimised window would stay minimised if it were merely made the foreground window.
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  return ::SetForegroundWindow(window) != FALSE;
}

bool StartProgramReal(const std::string& command_line) {
  // Only success is passed on; the temporary handle goes at the end of the statement, which does
  // not end the started process.
  return static_cast<bool>(StartProcess(command_line, SW_SHOWNORMAL));
}

long RpcProtocolCheckReal(const std::string& protocol_sequence) {
  // The API takes a pointer to non-const unsigned char, so the text is copied and given its
  // terminator.
  std::vector<unsigned char> text(protocol_sequence.begin(), protocol_sequence.end());
  text.push_back('\0');
  return ::RpcNetworkIsProtseqValidA(text.data());
}

WindowsServices RealServices() {
  WindowsServices s;
  // From one parsed copy of each file; a write drops the file's copy (indexed_profile_reader.h).
  s.GetPrivateProfileStringA = IndexedGetPrivateProfileString;
  s.WritePrivateProfileStringA = WritePrivateProfileStringForgetting;
  s.GetWindowsDirectoryA = ::GetWindowsDirectoryA;
  s.GetSystemDirectoryA = ::GetSystemDirectoryA;
  s.GetDriveTypeA = ::GetDriveTypeA;
  s.GetDiskFreeSpaceA = ::GetDiskFreeSpaceA;
  s.GetShortPathNameA = ::GetShortPathNameA;
  s.OpenFile = ::OpenFile;
  s.GetCurrentProcessId = ::GetCurrentProcessId;
  s.GetCurrentDirectoryA = ::GetCurrentDirectoryA;
  s.SetCurrentDirectoryA = ::SetCurrentDirectoryA;
  s.FindFirstFileA = ::FindFirstFileA;
  s.GetFileAttributesA = ::GetFileAttributesA;
  s.RegCreateKeyA = ::RegCreateKeyA;
  s.RegOpenKeyA = ::RegOpenKeyA;
  s.RegOpenKeyExA = ::RegOpenKeyExA;
  s.RegCloseKey = ::RegCloseKey;
  s.RegDeleteKeyA = ::RegDeleteKeyA;
  s.RegEnumKeyA = ::RegEnumKeyA;
  s.RegQueryValueExA = ::RegQueryValueExA;
  s.RegSetValueExA = ::RegSetValueExA;
  s.GetFileVersionInfoSizeA = ::GetFileVersionInfoSizeA;
  s.GetFileVersionInfoA = ::GetFileVersionInfoA;
  s.VerQueryValueA = ::VerQueryValueA;
  s.VerInstallFileA = ::VerInstallFileA;
  s.RpcNetworkIsProtseqValidA = RpcProtocolCheckReal;
  s.MessageBoxA = ::MessageBoxA;
  s.ActivateWindowByTitle = ActivateWindowByTitleReal;
  s.GetCommandLineA = [] { return std::string(::GetCommandLineA()); };
  s.StartProgram = StartProgramReal;
  s.ExitProcess = ::ExitProcess;
  return s;
}

}  // namespace

UniqueKernelHandle StartProcess(const std::string& command_line, WORD show_style) {
  // CreateProcessA may write into the command line, so it gets a copy of its own.
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = show_style;
  PROCESS_INFORMATION started{};
  // With no application name given, Windows takes the program from the start of the command line,
  // so a path with blanks should come quoted.
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
    return UniqueKernelHandle();
  ::CloseHandle(started.hThread);
  return UniqueKernelHandle(started.hProcess);
}

namespace {

bool GiveTimesOf(HANDLE source, HANDLE copy) {
  FILETIME created{}, written{};
  return ::GetFileTime(source, &created, nullptr, &written) &&
         ::SetFileTime(copy, &created, nullptr, &written);
}

}  // namespace

bool CopyFileSharingWrites(const std::string& source, const std::string& destination,
                           CopyDurability durability, CopyTimes times) {
  UniqueFile from(::CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!from) return false;
  UniqueFile to(::CreateFileA(destination.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!to) return false;
  DWORD error = ReadOpenFileInBlocks(from.get(), [&to](std::string_view block) {
    DWORD written = 0;
    return ::WriteFile(to.get(), block.data(), static_cast<DWORD>(block.size()), &written,
                       nullptr) &&
           written == block.size();
  });
  if (error == ERROR_SUCCESS &&
      ((times == CopyTimes::kSourceTimes && !GiveTimesOf(from.get(), to.get())) ||
       (durability == CopyDurability::kFlushed && !::FlushFileBuffers(to.get()))))
    error = LastErrorOr(ERROR_WRITE_FAULT);
  if (error == ERROR_SUCCESS) return true;
  // Half a copy is no copy: it goes, and the caller learns why the copy failed.
  to.reset();
  ::DeleteFileA(destination.c_str());
  ::SetLastError(error);
  return false;
}

WindowsServices& Services() {
  static WindowsServices services = RealServices();
  return services;
}

void EndProgram(UINT exit_code) {
  Services().ExitProcess(exit_code);
  ::ExitProcess(exit_code);
}

}  // namespace platform
