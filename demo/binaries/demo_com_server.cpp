// TROBJ32.DLL, the demo product's self-registering in-process server: DllRegisterServer
// writes its class with the DLL's own full path, DllUnregisterServer removes it again.
#include <windows.h>

#include <string>

#include "demo/binaries/demo_com_registry.h"

// The image base of this DLL is its module handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  char path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameA(reinterpret_cast<HMODULE>(&__ImageBase), path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return E_UNEXPECTED;
  return demo_com::Register(demo_com::kServerKeys, path, demo_com::kServerClsid,
                            "Quillora Rirovoz Publisher")
             ? S_OK
             : E_FAIL;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  return demo_com::Unregister(demo_com::kServerKeys) ? S_OK : E_FAIL;
}
