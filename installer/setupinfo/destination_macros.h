#pragma once
// Destination macros at the start of a directory text: the directories they stand for on
// this machine. Two of them ask the registry, one scans the drives, and the data-access
// directory is also recorded in the registry once chosen.

#include <string>

#include "installer/registry/registry_text.h"
#include "installer/session/session.h"
#include "installer/setupinfo/setup_info.h"

namespace setupinfo {

// The directory that a directory text of the setup information file stands for
// (destination_macro_text.h). Never fails: a registry that cannot be read gives fallbacks.
std::string ResolveDestinationMacro(session::Session& session, const SetupInfoState& setup_info,
                                    registry::RegistryState& registry, const std::string& text);

// The shell's common files directory with a trailing backslash; empty without the Windows
// 95-style shell or when the registry does not name one.
std::string CommonFilesDirectory(registry::RegistryState& registry);

// The root of the first fixed disk, such as "C:\"; "C:\" when there is none.
std::string FirstFixedDiskRoot();

// The directory of the shared data-access library, with a trailing backslash: where the
// registry says it is, else a directory chosen here and then recorded in the registry (not in
// the install log: the library is shared, the removal program must not take it away).
std::string DataAccessDirectory(session::Session& session, const SetupInfoState& setup_info,
                                registry::RegistryState& registry);

}  // namespace setupinfo
