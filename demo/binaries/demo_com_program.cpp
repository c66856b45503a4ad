// TRAGENT.EXE, the demo product's self-registering program: "/REGSERVER" writes its class with
// the program's own full path, "/UNREGSERVER" removes it again; run otherwise, it does nothing.
#include <windows.h>

#include <string>

#include "demo/binaries/demo_com_registry.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  std::string option = command_line;
  while (!option.empty() && option.back() == ' ') option.pop_back();
  while (!option.empty() && option.front() == ' ') option.erase(0, 1);
  if (lstrcmpiA(option.c_str(), "/REGSERVER") == 0) {
    char path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    return demo_com::Register(demo_com::kProgramKeys, path, demo_com::kProgramClsid,
                              "Quillora Rirovoz Agent")
               ? 0
               : 1;
  }
  if (lstrcmpiA(option.c_str(), "/UNREGSERVER") == 0)
    return demo_com::Unregister(demo_com::kProgramKeys) ? 0 : 1;
  return 0;
}
