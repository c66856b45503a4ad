// The toolkit's platform tests, disk figures of the current drive and block copy.
#include <windows.h>

#include <climits>
#include <cstring>
#include <optional>

#include "installer/platform/setup_toolkit.h"
#include "installer/platform/windows_services.h"

namespace platform::toolkit {
namespace {

constexpr long kWindowsNTBit = 1;
constexpr long kWindows95Bit = 2;

std::optional<OSVERSIONINFOA> SystemVersion() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return std::nullopt;
  return version;
}

// Old interfaces take sizes as signed 32-bit values: anything larger reads as the largest.
long CappedToLong(unsigned long long value) {
  return value > LONG_MAX ? LONG_MAX : static_cast<long>(value);
}

struct DriveFigures {
  unsigned long long bytes_per_cluster;
  unsigned long long free_clusters;
};

// A null root asks about the drive of the current directory. Success clears the last error,
// so that a caller given 0 can tell a full disk (ERROR_SUCCESS) from a failed question.
std::optional<DriveFigures> CurrentDriveFigures() {
  DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, total_clusters = 0;
  if (!Services().GetDiskFreeSpaceA(nullptr, &sectors_per_cluster, &bytes_per_sector,
                                    &free_clusters, &total_clusters))
    return std::nullopt;
  SetLastError(ERROR_SUCCESS);
  return DriveFigures{static_cast<unsigned long long>(sectors_per_cluster) * bytes_per_sector,
                      free_clusters};
}

}  // namespace

long WinPlatform() {
  auto version = SystemVersion();
  if (!version) return 0;
  switch (version->dwPlatformId) {
    case VER_PLATFORM_WIN32_NT:
      return kWindowsNTBit;
    case VER_PLATFORM_WIN32_WINDOWS:
      return kWindows95Bit;
    default:
      return 0;
  }
}

// Windows NT took the Windows 95-style shell with version 4.0.
long NTWithShell() {
  auto version = SystemVersion();
  return version && version->dwPlatformId == VER_PLATFORM_WIN32_NT && version->dwMajorVersion >= 4
             ? 1
             : 0;
}

// Both answer 0 when the drive cannot be asked; see CurrentDriveFigures for telling that
// from a full disk.
long CurrentDriveAllocationUnit() {
  auto figures = CurrentDriveFigures();
  return figures ? CappedToLong(figures->bytes_per_cluster) : 0;
}

long CurrentDriveFreeSpace() {
  auto figures = CurrentDriveFigures();
  return figures ? CappedToLong(figures->bytes_per_cluster * figures->free_clusters) : 0;
}

void CopyBlock(void* destination, const void* source, long count) {
  if (count <= 0 || !destination || !source) return;
  std::memmove(destination, source, static_cast<size_t>(count));
}

}  // namespace platform::toolkit
