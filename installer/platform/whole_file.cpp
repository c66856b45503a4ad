#include "installer/platform/whole_file.h"

#include <utility>

#include "installer/platform/content_digest.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"

namespace platform {
namespace {

// The size of the open file: ERROR_SUCCESS, the error of the question, or ERROR_BAD_FORMAT
// for a file larger than largest.
DWORD SizeWithin(HANDLE file, DWORD largest, DWORD& size) {
  DWORD high = 0;
  ::SetLastError(NO_ERROR);
  size = ::GetFileSize(file, &high);
  if (size == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return ::GetLastError();
  if (high != 0 || size > largest) return ERROR_BAD_FORMAT;
  return ERROR_SUCCESS;
}

}  // namespace

DWORD ReadOpenFile(HANDLE file, std::string& bytes, DWORD largest) {
  DWORD size = 0;
  if (DWORD error = SizeWithin(file, largest, size)) return error;
  std::string read(size, '\0');
  DWORD got = 0;
  if (size > 0 && (!::ReadFile(file, read.data(), size, &got, nullptr) || got != size))
    return LastErrorOr(ERROR_READ_FAULT);
  bytes = std::move(read);
  return ERROR_SUCCESS;
}

DWORD ReadOpenFileInBlocks(HANDLE file, const std::function<bool(std::string_view)>& take,
                           DWORD largest) {
  DWORD size = 0;
  if (largest != kAnyFileSize)
    if (DWORD error = SizeWithin(file, largest, size)) return error;
  // 64 KiB a call: under Wine each read is a round of system calls, and a copy in blocks of
  // 16 KiB took 15 % longer.
  std::string block(64 * 1024, '\0');
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &got, nullptr))
      return LastErrorOr(ERROR_READ_FAULT);
    if (got == 0) return ERROR_SUCCESS;
    ::SetLastError(NO_ERROR);
    if (!take(std::string_view(block.data(), got))) return LastErrorOr(ERROR_WRITE_FAULT);
  }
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
  if (DWORD error = ReadOpenFileInBlocks(file.get(), [&](std::string_view block) {
        digest.Add(block);
        result.size += block.size();
        return true;
      })) {
    file.reset();
    SetLastError(error);
    return std::nullopt;
  }
  result.digest = digest.Hex();
  return result;
}

}  // namespace platform
