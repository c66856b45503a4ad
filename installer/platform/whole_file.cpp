#include "installer/platform/whole_file.h"

#include <utility>

#include "installer/platform/content_digest.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"

namespace platform {

DWORD ReadOpenFile(HANDLE file, std::string& bytes, DWORD largest) {
  DWORD high = 0;
  ::SetLastError(NO_ERROR);
  const DWORD size = ::GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return ::GetLastError();
  if (high != 0 || size > largest) return ERROR_BAD_FORMAT;
  std::string read(size, '\0');
  DWORD got = 0;
  if (size > 0 && (!::ReadFile(file, read.data(), size, &got, nullptr) || got != size))
    return LastErrorOr(ERROR_READ_FAULT);
  bytes = std::move(read);
  return ERROR_SUCCESS;
}

DWORD ReadWholeFile(const std::string& path, std::string& bytes, DWORD largest, DWORD sharing) {
  UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return LastErrorOr(ERROR_OPEN_FAILED);
  return ReadOpenFile(file.get(), bytes, largest);
}

std::optional<FileDigest> DigestOfFile(const std::string& path, DWORD sharing) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::nullopt;
  ContentDigest digest;
  FileDigest result;
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      const DWORD error = LastErrorOr(ERROR_READ_FAULT);
      file.reset();
      SetLastError(error);
      return std::nullopt;
    }
    if (got == 0) break;
    digest.Add(std::string_view(buffer.data(), got));
    result.size += got;
  }
  result.digest = digest.Hex();
  return result;
}

}  // namespace platform
