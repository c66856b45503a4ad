#pragma once
// Reading a whole file into memory, with the Windows error kept when it cannot be read.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// No limit but what memory holds.
inline constexpr DWORD kAnyFileSize = MAXDWORD;

// The bytes of a file just opened for reading (its pointer at the start), into bytes.
// ERROR_SUCCESS, or the Windows error that stopped the read, bytes then left as they were; a
// file larger than largest bytes is refused with ERROR_BAD_FORMAT before anything is read.
DWORD ReadOpenFile(HANDLE file, std::string& bytes, DWORD largest = kAnyFileSize);

// The same, handing the bytes to take 64 KiB at a time, so that a large file is never held
// whole; the blocks together are the file from its pointer on. take answers whether to read on:
// when it answers false, the reading stops and answers the error take left as the last error
// (ERROR_WRITE_FAULT when it left none).
DWORD ReadOpenFileInBlocks(HANDLE file, const std::function<bool(std::string_view)>& take,
                           DWORD largest = kAnyFileSize);

// The same for a file named by its path, opened with the given sharing: by default beside a
// writer that holds it open, as the install log writer holds its log.
DWORD ReadWholeFile(const std::string& path, std::string& bytes, DWORD largest = kAnyFileSize,
                    DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE);

struct FileDigest {
  std::uint64_t size = 0;
  std::string digest;  // content_digest.h
};
// The size and digest of the file's bytes, read through in pieces (a file of any size), opened
// with the given sharing; nothing when it cannot be read, with the Windows error set.
std::optional<FileDigest> DigestOfFile(const std::string& path, DWORD sharing = FILE_SHARE_READ);

}  // namespace platform
