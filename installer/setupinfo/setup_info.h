#pragma once
// Where the setup information file and the setup disks are, and the directories that the
// destination macros of its lines stand for: set by the main sequence, read by every stage
// that reads file lines.

#include <string>

namespace setupinfo {

struct SetupInfoState {
  std::string setup_info_path;        // the Windows directory + "SETUP.LST"
  std::string source_directory;       // ends with a backslash
  std::string windows_directory;      // ends with a backslash
  std::string system_directory;       // ends with a backslash
  std::string destination_directory;  // ends with a backslash
  std::string application_exe;        // the application's executable, as the file names it
  // The destination name of the split file whose pieces the file-line reader is reading;
  // empty while none is.
  std::string split_file_name;
  // The line last read and the last directory field checked in its walk (line after line of one
  // section): the same text found usable before gets the same answer for the next lines
  // without asking the drive again.
  struct CheckedDirectory {
    std::string section;
    int line = 0;
    std::string text;
    std::string usable;  // empty: not usable, asked again
  } last_checked_directory;
};

}  // namespace setupinfo
