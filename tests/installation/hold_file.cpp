// Holds a file open the way another program that uses it would: without sharing, so that it
// can be neither read, nor replaced, nor deleted meanwhile.
//
// Usage: hold_file PATH
//   Opens PATH, then creates PATH.held; once PATH.release exists it closes PATH, deletes both
//   marker files and exits (0; 2 when PATH cannot be opened). A batch file starts it, waits
//   for PATH.held, and ends the hold by creating PATH.release.

#include <windows.h>

#include <string>

#include "installer/platform/win_handles.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string path = argv[1];
  platform::UniqueFile held(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!held) return 2;
  std::string held_marker = path + ".held", release_marker = path + ".release";
  platform::UniqueFile(CreateFileA(held_marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  while (GetFileAttributesA(release_marker.c_str()) == INVALID_FILE_ATTRIBUTES) Sleep(20);
  held.reset();
  DeleteFileA(release_marker.c_str());
  DeleteFileA(held_marker.c_str());
  return 0;
}
