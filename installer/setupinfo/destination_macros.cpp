/*
 * Supplies the machine's real directories for the macros that may begin a directory text. The text
 * expander calls back with the macro it recognised, and the answer comes from the setup state, a
 * drive scan or the registry. Helpers signal a missing registry value with an empty string, which
 * their callers replace by a fallback. Resolving the data-access macro can write to the registry,
 * so a later call finds the directory chosen earlier.
 */
#include "installer/setupinfo/destination_macros.h"

#include <windows.h>

#include "installer/registry/registry.h"
#include "installer/session/messages.h"
#include "installer/setupinfo/destination_macro_text.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

namespace setupinfo {
namespace {

constexpr char kCommonFilesValue[] = "CommonFilesDir";
constexpr char kDataAccessKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\DAO";
constexpr char kDataAccessPathValue[] = "Path";
constexpr char kDataAccessLibrary[] = "DAO3032.DLL";
constexpr int kMicrosoftSharedDirectory = 463;  // "Microsoft Shared\"
constexpr int kDriveCount = 26;

// A string value of a key below HKEY_LOCAL_MACHINE; empty when it cannot be read.
std::string LocalMachineString(registry::RegistryState& registry, const std::string& key_path,
                               const std::string& value_name) {
  std::string text;
  registry::RegistryKey key;
  if (registry::OpenRegistryKey(registry, HKEY_LOCAL_MACHINE, key_path, key)) {
    registry::QueryRegistryString(key.get(), value_name, text);
    registry::CloseRegistryKey(key);
  }
  return text;
}

}  // namespace

std::string ResolveDestinationMacro(session::Session& session, const SetupInfoState& setup_info,
                                    registry::RegistryState& registry, const std::string& text) {
  const SetupInfoState& state = setup_info;
  return ExpandDestinationMacro(
      text, state.destination_directory, [&](DestinationMacro macro) -> std::string {
        switch (macro) {
          case DestinationMacro::kAppPath:
            // While no destination directory is set, a "?" takes its place at the start of the
            // result.
            return state.destination_directory.empty() ? "?" : state.destination_directory;
          case DestinationMacro::kWinPath:
            return state.windows_directory;
          case DestinationMacro::kWinSysPath:
          case DestinationMacro::kWinSysPathSysFile:
            return state.system_directory;
          case DestinationMacro::kProgramFiles:
            return FirstFixedDiskRoot();
          case DestinationMacro::kCommonFiles: {
            std::string common = CommonFilesDirectory(registry);
            // The fallback differs by macro: the Windows directory here, the system directory for
            // the system variant below.
            return common.empty() ? state.windows_directory : common;
          }
          case DestinationMacro::kCommonFilesSys: {
            std::string common = CommonFilesDirectory(registry);
            // "System\" can be appended directly because CommonFilesDirectory ends a nonempty
            // result with a backslash.
            return common.empty() ? state.system_directory : common + "System\\";
          }
          case DestinationMacro::kDataAccessPath:
            return DataAccessDirectory(session, setup_info, registry);
        }
        return "";
      });
}

std::string CommonFilesDirectory(registry::RegistryState& registry) {
  // Without the new shell the registry is not asked at all, and callers get the same empty answer
  // as for a missing value.
  if (!text::HasNewShell()) return "";
  std::string directory =
      LocalMachineString(registry, registry::CurrentVersionKey(), kCommonFilesValue);
  // An empty result has to stay empty, since callers test for that to choose their fallback.
  if (!directory.empty()) text::AddPathSeparator(directory);
  return directory;
}

std::string FirstFixedDiskRoot() {
  // Drives are tried in letter order from index 0 for A, so a fixed disk at index 2 gives "C:\"
  // even if D is fixed too.
  for (int drive = 0; drive < kDriveCount; ++drive)
    if (text::DriveTypeOf(drive) == DRIVE_FIXED) return {static_cast<char>('A' + drive), ':', '\\'};
  return "C:\\";
}

std::string DataAccessDirectory(session::Session& session, const SetupInfoState& setup_info,
                                registry::RegistryState& registry) {
  std::string library = LocalMachineString(registry, kDataAccessKey, kDataAccessPathValue);
  if (!library.empty()) {
    // The registry value is the full path of the library file, not a directory, so its last part
    // is taken off.
    std::string directory = text::ParentDirectory(library);
    text::AddPathSeparator(directory);
    return directory;
  }

  std::string directory;
  if (text::HasNewShell()) {
    // Without a common files directory in the registry this falls back as $(CommonFiles)
    // does: a bare "Microsoft Shared\DAO\" would be relative to wherever the process is.
    std::string common = CommonFilesDirectory(registry);
    // With common files in "C:\Common\", message 463 and the fixed ending make
    // "C:\Common\Microsoft Shared\DAO\".
    directory = (common.empty() ? setup_info.windows_directory : common) +
                session::LoadMessage(kMicrosoftSharedDirectory) + "DAO\\";
  } else {
    // The ending is appended directly, so windows_directory must already end with a backslash.
    directory = setup_info.windows_directory + "MSAPPS\\DAO\\";
  }

  registry::RegistryKey key;
  // When this returns false the chosen directory is still returned; it is just not recorded, and
  // the next call chooses again.
  if (registry::CreateRegistryKey(session, registry, HKEY_LOCAL_MACHINE, kDataAccessKey, "", key)) {
    // The library's name is stored along with the directory because the lookup at the top strips
    // the last part of the value.
    registry::SetRegistryString(session, registry, key.get(), kDataAccessPathValue,
                                directory + kDataAccessLibrary, false);
    registry::CloseRegistryKey(key);
  }
  return directory;
}

}  // namespace setupinfo
