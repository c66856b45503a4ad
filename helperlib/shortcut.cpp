// CreateShortcut: a shell link on the desktop that all users of a Windows NT 4 machine share:
// where the shell keeps that desktop, else in its Windows NT 4 place under the Windows
// directory (Profiles\All Users\Desktop).

#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "helperlib/desktop_link_path.h"
#include "helperlib/insthelp.h"
#include "installer/platform/shell_folder_path.h"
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
    std::string desktop = platform::CommonDesktopFolder();
    if (desktop.empty()) return 0;
    std::optional<std::string> link_file =
        helperlib::DesktopLinkPath(desktop, TextOrEmpty(link_name));
    if (!link_file) return 0;
    // Exactly S_OK: another success code is not a saved link.
    return SaveShellLink(TextOrEmpty(target), *link_file, TextOrEmpty(description)) == S_OK ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
