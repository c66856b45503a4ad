#include "installer/platform/shell_folder_path.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shlobj.h>

namespace platform {
namespace {

template <typename Function>
Function Find(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

constexpr const char* kShellLibrary = "shell32.dll";

}  // namespace

ShellLibraryHold::ShellLibraryHold() : library_(LoadLibraryA(kShellLibrary)) {}

std::string ShellFolderPath(int folder) {
  UniqueLibrary shell(LoadLibraryA(kShellLibrary));
  if (!shell) return "";
  auto get_malloc = Find<decltype(&SHGetMalloc)>(shell.get(), "SHGetMalloc");
  auto get_location =
      Find<decltype(&SHGetSpecialFolderLocation)>(shell.get(), "SHGetSpecialFolderLocation");
  auto get_path = Find<decltype(&SHGetPathFromIDListA)>(shell.get(), "SHGetPathFromIDListA");
  if (!get_malloc || !get_location || !get_path) return "";
  LPITEMIDLIST list = nullptr;
  if (FAILED(get_location(nullptr, folder, &list)) || !list) return "";
  char path[MAX_PATH + 1] = {};
  const bool found = get_path(list, path);
  ComPtr<IMalloc> allocator;
  if (SUCCEEDED(get_malloc(reinterpret_cast<IMalloc**>(allocator.put_void()))))
    allocator->Free(list);
  return found ? path : "";
}

std::string CommonDesktopFolder() {
  std::string folder = ShellFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
  if (!folder.empty()) return folder;
  char windows[MAX_PATH + 1] = {};
  UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  if (length == 0 || length >= sizeof windows) return "";
  std::string path(windows, length);
  // Only a Windows directory at a drive's root comes with its separator.
  if (path.back() == '\\') path.pop_back();
  return path + "\\Profiles\\All Users\\Desktop";
}

}  // namespace platform
