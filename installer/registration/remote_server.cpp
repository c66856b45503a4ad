/*
 * Looks up one numbered key of a setup section and hands its text to the value parser, which fills
 * the registration entry that the caller passes in.
 */
#include "installer/registration/remote_server.h"

#include "installer/registration/remote_server_value.h"
#include "installer/setupinfo/file_line_reader.h"
#include "installer/setupinfo/ini_file.h"

namespace registration {

bool ReadRemoteServerInfo(session::Session& session, const setupinfo::SetupInfoState& setup_info,
                          const std::string& section, int line_number, RegistrationEntry& entry) {
  std::string value = setupinfo::ReadIniValue(setup_info.setup_info_path, section,
                                              setupinfo::kRemoteKey + std::to_string(line_number));
  if (value.empty()) return false;
  // The parser writes to the entry only after the whole value has passed, so a malformed value
  // never leaves it half filled.
  if (!ParseRemoteServerValue(value, entry))
    setupinfo::EndWithInvalidLine(session, setup_info, section, value);
  return true;
}

void RegisterRemoteServer(session::Session&, const std::string&, const RegistrationEntry&) {}

}  // namespace registration
