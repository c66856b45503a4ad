#include "installer/fileinstall/shared_files.h"

#include <cstdint>

#include "installer/platform/setup_error.h"
#include "installer/registry/registry.h"
#include "installer/text/path_files.h"

namespace fileinstall {

void AddSharedUseIfShared(session::Session& session, registry::RegistryState& registry,
                          const std::string& path, bool shared, bool existed_before) {
  if (shared) AddSharedUse(session, registry, path, existed_before);
}

void AddSharedUse(session::Session& session, registry::RegistryState& registry,
                  const std::string& path, bool existed_before) {
  // Counts are kept under the long form, so a file reached through its short name still finds
  // its one count.
  std::string value_name;
  try {
    value_name = text::LongPathOf(path);
  } catch (const platform::SetupError&) {
    return;
  }
  // The key and its counts belong to every application that shares the files: neither is
  // logged as this installation's own.
  registry::RegistryKey key;
  if (!registry::CreateRegistryKey(session, registry, HKEY_LOCAL_MACHINE,
                                   registry::CurrentVersionKey() + "\\SharedDLLs", "", key))
    return;
  std::int32_t count = 0;
  if (!registry::QueryRegistryNumber(key.get(), value_name, count)) count = existed_before ? 1 : 0;
  registry::SetRegistryNumber(session, registry, key.get(), value_name, count + 1, false);
  registry::CloseRegistryKey(key);
}

}  // namespace fileinstall
