#pragma once
// The Windows services that the installer calls directly, behind one table.
//
// Every entry defaults to a thin call of the real API. A test replaces one entry for a scope
// with platform::Replaced (seam.h), to make that service fail or answer a chosen value (a write-protected
// file, a full disk, a message box answered by a simulated user), and the entry is put back
// when the scope ends.
//
// Whole files, and registry values whose size is not known beforehand, are read with the
// helpers of whole_file.h and registry_value.h, which come with this header.

#include <windows.h>

#include "installer/platform/registry_value.h"
#include "installer/platform/seam.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"

#include <functional>
#include <string>
#include <utility>

namespace platform {

struct WindowsServices {
  // Profile files. The reader answers as the system's does, from one parsed copy of each file
  // (indexed_profile_reader.h); the writer drops the copy of the file it writes.
  std::function<DWORD(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size,
                      LPCSTR file)>
      GetPrivateProfileStringA;
  std::function<BOOL(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)>
      WritePrivateProfileStringA;

  // Directories, drives and paths.
  std::function<UINT(LPSTR buffer, UINT size)> GetWindowsDirectoryA;
  std::function<UINT(LPSTR buffer, UINT size)> GetSystemDirectoryA;
  std::function<UINT(LPCSTR root)> GetDriveTypeA;
  // A drive's cluster size and free clusters; a null root asks about the current drive.
  std::function<BOOL(LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                     LPDWORD free_clusters, LPDWORD total_clusters)>
      GetDiskFreeSpaceA;
  std::function<DWORD(LPCSTR path, LPSTR buffer, DWORD size)> GetShortPathNameA;
  std::function<HFILE(LPCSTR path, LPOFSTRUCT info, UINT style)> OpenFile;
  std::function<DWORD()> GetCurrentProcessId;
  // The process's current directory; its first two characters are the current drive, and
  // making "E:" current makes E: the current drive.
  std::function<DWORD(DWORD size, LPSTR buffer)> GetCurrentDirectoryA;
  std::function<BOOL(LPCSTR path)> SetCurrentDirectoryA;
  // What is at a path: a file's or directory's entry (the pattern names no wildcard), and
  // its attributes. On failure the Win32 error code is set.
  std::function<HANDLE(LPCSTR pattern, LPWIN32_FIND_DATAA found)> FindFirstFileA;
  std::function<DWORD(LPCSTR path)> GetFileAttributesA;

  // Registry.
  std::function<LONG(HKEY parent, LPCSTR subkey, PHKEY result)> RegCreateKeyA;
  std::function<LONG(HKEY parent, LPCSTR subkey, PHKEY result)> RegOpenKeyA;
  std::function<LONG(HKEY parent, LPCSTR subkey, DWORD options, REGSAM access, PHKEY result)>
      RegOpenKeyExA;
  std::function<LONG(HKEY key)> RegCloseKey;
  std::function<LONG(HKEY parent, LPCSTR subkey)> RegDeleteKeyA;
  std::function<LONG(HKEY key, DWORD index, LPSTR name, DWORD size)> RegEnumKeyA;
  RegistryValueQuery RegQueryValueExA;
  std::function<LONG(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                     DWORD size)>
      RegSetValueExA;

  // File versions and the version installer.
  std::function<DWORD(LPCSTR file, LPDWORD handle)> GetFileVersionInfoSizeA;
  std::function<BOOL(LPCSTR file, DWORD handle, DWORD size, LPVOID data)> GetFileVersionInfoA;
  std::function<BOOL(LPCVOID block, LPCSTR sub_block, LPVOID* value, PUINT size)>
      VerQueryValueA;
  std::function<DWORD(DWORD flags, LPSTR source_name, LPSTR dest_name, LPSTR source_dir,
                      LPSTR dest_dir, LPSTR current_dir, LPSTR temp_name, PUINT temp_size)>
      VerInstallFileA;

  // The RPC protocol check: 0 valid, 1703 not supported, 1704 invalid.
  std::function<long(const std::string& protocol_sequence)> RpcNetworkIsProtseqValidA;

  // Windows.
  std::function<int(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)> MessageBoxA;
  // Brings the top-level window with this title to the front; false when there is none.
  std::function<bool(const std::string& title)> ActivateWindowByTitle;

  // The process's own command line, program name included.
  std::function<std::string()> GetCommandLineA;

  // Processes. Starts a command line in a normal window without waiting for it; on failure
  // returns false and sets the Win32 error code.
  std::function<bool(const std::string& command_line)> StartProgram;
  // Ends the process. Every way out of the installer ends here, so a test can intercept it.
  std::function<void(UINT exit_code)> ExitProcess;
};

// Starts a command line with the given show style (SW_...); the new process's handle, or an
// empty one with the Win32 error code set when it could not be started.
UniqueKernelHandle StartProcess(const std::string& command_line, WORD show_style);

// Copies a file that another handle may hold open for writing, as the install log writer holds
// its log: CopyFile opens its source without sharing writes, which Windows NT refuses while
// such a handle is open. The destination must not exist yet. On failure: false, the Win32
// error code set, and no destination left behind. kFlushed returns only once the copy is on
// the disk; kWritten leaves it to the system's cache, as CopyFile does. kSourceTimes gives the
// copy its source's creation and last-write times, taken from the open source (no second look
// at either file); kNewTimes leaves the copy the times of its making.
enum class CopyDurability { kFlushed, kWritten };
enum class CopyTimes { kNewTimes, kSourceTimes };
bool CopyFileSharingWrites(const std::string& source, const std::string& destination,
                           CopyDurability durability, CopyTimes times = CopyTimes::kNewTimes);

// The process-wide table, filled with the real services on first use.
WindowsServices& Services();

template <>
inline WindowsServices& TableInstance<WindowsServices>() {
  return Services();
}

// Ends the program through the ExitProcess service. Marked noreturn: should a replaced
// service return, the process ends here all the same.
[[noreturn]] void EndProgram(UINT exit_code);

}  // namespace platform
