#include "installer/fileinstall/shared_files.h"

#include <cstdint>

#include "installer/platform/setup_error.h"
#include "installer/registry/registry.h"
#include "installer/setupinfo/path_files.h"

namespace fileinstall {

void AddSharedUseIfShared(Setup& setup, const std::string& path, bool shared, bool existed_before) {
  if (shared) AddSharedUse(setup, path, existed_before);
}

void AddSharedUse(Setup& setup, const std::string& path, bool existed_before) {
  // Counts are kept under the long form, so a file reached through its short name still finds
  // its one count.
  std::string value_name;
  try {
    value_name = setupinfo::LongPathOf(path);
  } catch (const platform::SetupError&) {
    return;
  }
  // The key and its counts belong to every application that shares the files: neither is
  // logged as this installation's own.
  registry::RegistryKey key;
  if (!registry::CreateRegistryKey(setup, HKEY_LOCAL_MACHINE,
                                   registry::CurrentVersionKey() + "\\SharedDLLs", "", key))
    return;
  std::int32_t count = 0;
  if (!registry::QueryRegistryNumber(key.get(), value_name, count)) count = existed_before ? 1 : 0;
  registry::SetRegistryNumber(setup, key.get(), value_name, count + 1, false);
  registry::CloseRegistryKey(key);
}

}  // namespace fileinstall
