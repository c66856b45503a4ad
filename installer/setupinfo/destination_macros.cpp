#include "installer/setupinfo/destination_macros.h"

#include <windows.h>

#include "installer/driver/setup.h"
#include "installer/messages/messages.h"
#include "installer/registry/registry.h"
#include "installer/setupinfo/destination_macro_text.h"
#include "installer/setupinfo/path_files.h"
#include "installer/setupinfo/path_text.h"

namespace setupinfo {
namespace {

constexpr char kCommonFilesValue[] = "CommonFilesDir";
constexpr char kDataAccessKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\DAO";
constexpr char kDataAccessPathValue[] = "Path";
constexpr char kDataAccessLibrary[] = "DAO3032.DLL";
constexpr int kMicrosoftSharedDirectory = 463;  // "Microsoft Shared\"
constexpr int kDriveCount = 26;

// A string value of a key below HKEY_LOCAL_MACHINE; empty when it cannot be read.
std::string LocalMachineString(Setup& setup, const std::string& key_path,
                               const std::string& value_name) {
  std::string text;
  registry::RegistryKey key;
  if (registry::OpenRegistryKey(setup, HKEY_LOCAL_MACHINE, key_path, key)) {
    registry::QueryRegistryString(key.get(), value_name, text);
    registry::CloseRegistryKey(key);
  }
  return text;
}

}  // namespace

std::string ResolveDestinationMacro(Setup& setup, const std::string& text) {
  const driver::DriverState& state = setup.driver;
  return ExpandDestinationMacro(
      text, state.destination_directory, [&](DestinationMacro macro) -> std::string {
        switch (macro) {
          case DestinationMacro::kAppPath:
            return state.destination_directory.empty() ? "?" : state.destination_directory;
          case DestinationMacro::kWinPath:
            return state.windows_directory;
          case DestinationMacro::kWinSysPath:
          case DestinationMacro::kWinSysPathSysFile:
            return state.system_directory;
          case DestinationMacro::kProgramFiles:
            return FirstFixedDiskRoot();
          case DestinationMacro::kCommonFiles: {
            std::string common = CommonFilesDirectory(setup);
            return common.empty() ? state.windows_directory : common;
          }
          case DestinationMacro::kCommonFilesSys: {
            std::string common = CommonFilesDirectory(setup);
            return common.empty() ? state.system_directory : common + "System\\";
          }
          case DestinationMacro::kDataAccessPath:
            return DataAccessDirectory(setup);
        }
        return "";
      });
}

std::string CommonFilesDirectory(Setup& setup) {
  if (!HasNewShell()) return "";
  std::string directory =
      LocalMachineString(setup, registry::CurrentVersionKey(), kCommonFilesValue);
  if (!directory.empty()) AddPathSeparator(directory);
  return directory;
}

std::string FirstFixedDiskRoot() {
  for (int drive = 0; drive < kDriveCount; ++drive)
    if (DriveTypeOf(drive) == DRIVE_FIXED) return {static_cast<char>('A' + drive), ':', '\\'};
  return "C:\\";
}

std::string DataAccessDirectory(Setup& setup) {
  std::string library = LocalMachineString(setup, kDataAccessKey, kDataAccessPathValue);
  if (!library.empty()) {
    std::string directory = ParentDirectory(library);
    AddPathSeparator(directory);
    return directory;
  }

  std::string directory;
  if (HasNewShell()) {
    // Without a common files directory in the registry this falls back as $(CommonFiles)
    // does: a bare "Microsoft Shared\DAO\" would be relative to wherever the process is.
    std::string common = CommonFilesDirectory(setup);
    directory = (common.empty() ? setup.driver.windows_directory : common) +
                messages::LoadMessage(kMicrosoftSharedDirectory) + "DAO\\";
  } else {
    directory = setup.driver.windows_directory + "MSAPPS\\DAO\\";
  }

  registry::RegistryKey key;
  if (registry::CreateRegistryKey(setup, HKEY_LOCAL_MACHINE, kDataAccessKey, "", key)) {
    registry::SetRegistryString(setup, key.get(), kDataAccessPathValue,
                                directory + kDataAccessLibrary, false);
    registry::CloseRegistryKey(key);
  }
  return directory;
}

}  // namespace setupinfo
