// Self-registration of an in-process server: its DllRegisterServer called with OLE running.
#include <windows.h>
#include <ole2.h>

#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"

namespace platform::toolkit {
namespace {

constexpr long kRegistered = 0;
constexpr long kOleNotInitialised = 2;
constexpr long kLoadFailed = 3;
constexpr long kNoRegisterEntry = 4;
constexpr long kRegisterFailed = 5;

using RegisterServerEntry = HRESULT(STDAPICALLTYPE*)();

}  // namespace

long SelfRegisterDll(const std::string& dll_path) {
  ScopedOleInit ole;
  if (!ole.ok()) return kOleNotInitialised;
  // With the altered search path the DLLs it needs are found next to it, where an installation
  // puts them, as they are when the server is used.
  UniqueLibrary library(LoadLibraryExA(dll_path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!library) return kLoadFailed;
  FARPROC address = GetProcAddress(library.get(), "DllRegisterServer");
  if (!address) return kNoRegisterEntry;
  // Through the generic function type, which converts to any other without a warning.
  auto register_server = reinterpret_cast<RegisterServerEntry>(reinterpret_cast<void (*)()>(address));
  return SUCCEEDED(register_server()) ? kRegistered : kRegisterFailed;
}

}  // namespace platform::toolkit
