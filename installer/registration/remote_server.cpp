#include "installer/registration/remote_server.h"

#include "installer/driver/setup.h"
#include "installer/registration/remote_server_value.h"
#include "installer/setupinfo/file_line_reader.h"
#include "installer/setupinfo/ini_file.h"

namespace registration {

bool ReadRemoteServerInfo(Setup& setup, const std::string& section, int line_number,
                          RegistrationEntry& entry) {
  std::string value = setupinfo::ReadIniValue(setup.driver.setup_info_path, section,
                                              setupinfo::kRemoteKey + std::to_string(line_number));
  if (value.empty()) return false;
  if (!ParseRemoteServerValue(value, entry)) setupinfo::EndWithInvalidLine(setup, section, value);
  return true;
}

void RegisterRemoteServer(Setup&, const std::string&, const RegistrationEntry&) {}

}  // namespace registration
