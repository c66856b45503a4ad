// CreateShortcut: a shell link on the desktop that all users of a Windows NT 4 machine share.

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "helperlib/desktop_link_path.h"
#include "helperlib/insthelp.h"
#include "installer/platform/win_handles.h"

namespace {

using platform::ComPtr;

const char* TextOrEmpty(LPCSTR text) { return text ? text : ""; }

// The link records the target and the description and leaves everything else at the shell's
// defaults. The target is not checked: a program not yet in place still gets its link. The
// calling thread has initialised COM; this library neither initialises nor uninitialises it.
HRESULT SaveShellLink(const char* target, const std::string& link_file, const char* description) {
  ComPtr<IShellLinkA> link;
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkA, link.put_void());
  if (FAILED(result)) return result;
  // What these two leave unset shows in the saved link, which is the result that counts.
  link->SetPath(target);
  link->SetDescription(description);
  ComPtr<IPersistFile> file;
  result = link->QueryInterface(IID_IPersistFile, file.put_void());
  if (FAILED(result)) return result;
  wchar_t wide_path[helperlib::kPathLimit];
  if (!::MultiByteToWideChar(CP_ACP, 0, link_file.c_str(), -1, wide_path,
                             static_cast<int>(helperlib::kPathLimit)))
    return HRESULT_FROM_WIN32(::GetLastError());
  return file->Save(wide_path, TRUE);
}

}  // namespace

extern "C" LONG WINAPI CreateShortcut(LPCSTR target, LPCSTR link_name, LPCSTR description) {
  try {
    std::string windows_directory(helperlib::kPathLimit, '\0');
    UINT length = ::GetWindowsDirectoryA(windows_directory.data(),
                                         static_cast<UINT>(windows_directory.size()));
    if (length == 0 || length >= windows_directory.size()) return 0;
    windows_directory.resize(length);
    std::optional<std::string> link_file =
        helperlib::AllUsersDesktopLinkPath(windows_directory, TextOrEmpty(link_name));
    if (!link_file) return 0;
    // Exactly S_OK: another success code is not a saved link.
    return SaveShellLink(TextOrEmpty(target), *link_file, TextOrEmpty(description)) == S_OK ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
