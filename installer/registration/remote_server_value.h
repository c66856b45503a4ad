#pragma once
// The value of a "Remote" key: network address, protocol sequence and authentication level.

#include <string>

#include "installer/registration/registration.h"

namespace registration {

// Reads "address,protocol,level" into the entry. Address and protocol are fields as in file
// lines (plain or quoted, blanks around them dropped) or empty; the level is one digit from
// 0 to 6. False for any other value, and the entry is then left as it was.
bool ParseRemoteServerValue(const std::string& value, RegistrationEntry& entry);

}  // namespace registration
