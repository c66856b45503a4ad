#include "installer/fileinstall/file_version.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/text_line_reader.h"
#include "installer/platform/windows_services.h"

namespace fileinstall {

bool ReadFileVersion(const std::string& path, setupinfo::VersionRecord& record, bool remote) {
  if (remote) return ReadVersionLine(path, record);
  platform::WindowsServices& services = platform::Services();
  DWORD handle = 0;
  // Taken as signed: a negative size, like 0, means there is no version information.
  LONG size = static_cast<LONG>(services.GetFileVersionInfoSizeA(path.c_str(), &handle));
  if (size <= 0) return false;
  std::vector<BYTE> information(static_cast<std::size_t>(size));
  if (!services.GetFileVersionInfoA(path.c_str(), handle, static_cast<DWORD>(size),
                                    information.data()))
    return false;
  LPVOID block = nullptr;
  UINT length = 0;
  if (!services.VerQueryValueA(information.data(), "\\", &block, &length) || !block)
    return false;
  // A block shorter than the record is not a fixed file-information block (a resource may
  // carry none); a longer one is cut to the record, which is never written past.
  if (length < sizeof(setupinfo::VersionRecord)) return false;
  platform::Toolkit().lmemcpy(&record, block, sizeof(setupinfo::VersionRecord));
  return true;
}

std::optional<setupinfo::VersionRecord> VersionOfFile(const std::string& path, bool remote) {
  setupinfo::VersionRecord version;
  if (!ReadFileVersion(path, version, remote)) return std::nullopt;
  return version;
}

bool ReadVersionLine(const std::string& path, setupinfo::VersionRecord& record) {
  setupinfo::MarkNoVersion(record);
  // A file that cannot be read has no version line.
  try {
    platform::TextLineReader file(path);
    std::string line;
    while (file.Next(line)) {
      if (std::optional<std::string> value = setupinfo::VersionLineValue(line)) {
        setupinfo::ParseVersionLineValue(*value, record);
        return true;
      }
    }
  } catch (const platform::SetupError&) {
  }
  return false;
}

}  // namespace fileinstall
