#pragma once
// Reference counts of shared files, under "SharedDLLs" of the current-version key.

#include <string>

#include "installer/registry/registry_text.h"
#include "installer/session/session.h"

namespace fileinstall {

// Raises the file's count when it is marked shared; nothing otherwise.
void AddSharedUseIfShared(session::Session& session, registry::RegistryState& registry,
                          const std::string& path, bool shared, bool existed_before);
// Raises the file's count by one. A file that was on disk before this installation and has no
// count is taken to have had one user.
void AddSharedUse(session::Session& session, registry::RegistryState& registry,
                  const std::string& path, bool existed_before);

}  // namespace fileinstall
