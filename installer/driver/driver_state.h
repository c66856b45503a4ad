#pragma once
// The values that the main sequence creates and that live for the whole run.

#include <cstdint>
#include <string>

namespace driver {

struct DriverState {
  std::string windows_directory;       // ends with a backslash
  std::string system_directory;        // ends with a backslash
  std::string source_directory;        // ends with a backslash
  std::string temporary_log_path;
  std::string removal_program_path;
  std::string setup_info_path;         // the Windows directory + "SETUP.LST"
  std::string application_title;
  std::string setup_title;             // message 505 with the application title
  std::string application_exe;
  std::string destination_directory;   // ends with a backslash
  std::string document_directory;
  std::string program_group_name;
  std::int16_t dialog_result = 0;      // 1 go on, 2 cancelled or go back
  std::int16_t current_source_disk = 0;
  bool group_made = false;
};

}  // namespace driver
