#pragma once
// Points one import of a loaded module at a function of the test, so that a shipped binary is
// tested exactly as it ships while one system call answers as the test chooses.

#include <windows.h>

#include <cstring>

namespace testing_support {

// Points module's import of function from system_library (e.g. "KERNEL32.dll", letter case
// ignored) at replacement; the address it held, or null when the module does not import it.
inline FARPROC RedirectImport(HMODULE module, const char* system_library, const char* function,
                              FARPROC replacement) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       library->Name; ++library) {
    if (::lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), system_library) != 0)
      continue;
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
    auto* address = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
    for (; name->u1.AddressOfData; ++name, ++address) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* by_name =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), function) != 0) continue;
      DWORD protection = 0;
      ::VirtualProtect(&address->u1.Function, sizeof address->u1.Function, PAGE_READWRITE,
                       &protection);
      const auto original = reinterpret_cast<FARPROC>(address->u1.Function);
      address->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
      ::VirtualProtect(&address->u1.Function, sizeof address->u1.Function, protection, &protection);
      return original;
    }
  }
  return nullptr;
}

}  // namespace testing_support
