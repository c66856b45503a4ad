// A program of the demo product. Run, it says what it is: the description and version of its
// own version resource, in a message box. The setup cares only about that resource, which
// decides whether a copy already on the machine is up to date.
#include <windows.h>

#include <string>
#include <vector>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text = path;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  std::vector<char> info(size);
  char* value = nullptr;
  UINT length = 0;
  if (size > 0 && GetFileVersionInfoA(path, handle, size, info.data())) {
    for (const char* name : {"FileDescription", "FileVersion"}) {
      std::string query = std::string("\\StringFileInfo\\040904E4\\") + name;
      if (VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) && length > 0)
        text += std::string("\n") + value;
    }
  }
  MessageBoxA(nullptr, text.c_str(), "Quillora Rirovoz", MB_OK | MB_ICONINFORMATION);
  return 0;
}
