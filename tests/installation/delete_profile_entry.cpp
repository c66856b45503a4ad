// Deletes entries of a profile file with the system's profile writer, as another program that
// keeps its settings there would (removal-case: the reference machine of an uninstall).
//
// Usage: delete_profile_entry FILE SECTION KEY...
//   Exits with 0 when every entry is gone, 1 when the writer refused one, 2 on a wrong call.

#include <windows.h>

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  int result = 0;
  for (int key = 3; key < argc; ++key)
    if (!WritePrivateProfileStringA(argv[2], argv[key], nullptr, argv[1])) result = 1;
  return result;
}
