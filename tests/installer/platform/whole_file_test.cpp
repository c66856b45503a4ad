// Whole files read into memory, and the Windows error kept when they cannot be.
#include "installer/platform/whole_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "installer/platform/win_handles.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::TempDirectory;
using testing_support::WriteFileBytes;

// Opens the file as a writer would, sharing it as given, for the scope.
UniqueFile HeldOpen(const std::string& path, DWORD sharing) {
  // Write access is requested because sharing is checked both ways: a later open must share
  // writing to get in beside this handle, and its own access must fit the sharing given here. The
  // caller has to keep the returned owner, as dropping it closes the file.
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(file) << path << ": error " << GetLastError();
  return file;
}

TEST(ReadWholeFileTest, ReadsEveryByte) {
  TempDirectory directory;
  std::string large(200000, '\0');
  // As 7 is odd, the pattern runs through all 256 byte values before it repeats.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
  // The length 11 is needed because the literal holds a NUL, at which a string built from the
  // pointer alone would end. A text-mode read could change the CR LF or stop at 0x1A.
  const std::string cases[] = {"", "one line\r\n", std::string("a\0b\r\n\x1a tail", 11), large};
  for (const std::string& contents : cases) {
    SCOPED_TRACE(contents.size());
    const std::string path = directory / "FILE.BIN";
    WriteFileBytes(path, contents);
    // Old contents show that the result replaces the string instead of being appended, even for an
    // empty file.
    std::string bytes = "left from before";
    EXPECT_EQ(ReadWholeFile(path, bytes), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(bytes, contents);
  }
}

TEST(ReadWholeFileTest, ReadsBesideAWriterThatSharesIt) {
  TempDirectory directory;
  const std::string path = directory / "INSTLOG.000";
  WriteFileBytes(path, "held\r\n");
  UniqueFile writer = HeldOpen(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
  std::string bytes;
  // Passes no sharing, so the default has to allow for the writer's access.
  EXPECT_EQ(ReadWholeFile(path, bytes), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(bytes, "held\r\n");
}

TEST(ReadWholeFileTest, AFileThatCannotBeReadGivesItsErrorAndLeavesTheBytes) {
  TempDirectory directory;
  const std::string present = directory / "PRESENT.TXT";
  WriteFileBytes(present, "1234567890");
  struct Case {
    const char* name;
    std::string path;
    DWORD largest;
    DWORD sharing;
    DWORD held_sharing;  // a writer holds the file open with this sharing; MAXDWORD for none
    DWORD error;
  };
  // Zero cannot mean "no writer", since it is the sharing of a writer that shares nothing.
  const DWORD kNoWriter = MAXDWORD;
  const DWORD kBoth = FILE_SHARE_READ | FILE_SHARE_WRITE;
  const Case cases[] = {
      {"missing file", directory / "MISSING.TXT", kAnyFileSize, kBoth, kNoWriter,
       ERROR_FILE_NOT_FOUND},
      {"missing directory", directory / "NO-SUCH\\FILE.TXT", kAnyFileSize, kBoth, kNoWriter,
       ERROR_PATH_NOT_FOUND},
      {"held by a writer that shares nothing", present, kAnyFileSize, kBoth, 0,
       ERROR_SHARING_VIOLATION},
      {"held by a writer, read without sharing writes", present, kAnyFileSize, FILE_SHARE_READ,
       kBoth, ERROR_SHARING_VIOLATION},
      {"one byte over the limit", present, 9, kBoth, kNoWriter, ERROR_BAD_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that the file is closed before the next case; a handle left open
    // could cause a sharing violation there.
    UniqueFile writer;
    if (c.held_sharing != kNoWriter) writer = HeldOpen(c.path, c.held_sharing);
    std::string bytes = "left from before";
    EXPECT_EQ(ReadWholeFile(c.path, bytes, c.largest, c.sharing), c.error);
    EXPECT_EQ(bytes, "left from before");
  }
  // The limit is inclusive: the same 10 bytes are refused with a limit of 9 and read with 10.
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(present, bytes, 10), static_cast<DWORD>(ERROR_SUCCESS))
      << "a file of just the limit is read";
  EXPECT_EQ(bytes, "1234567890");
}

}  // namespace
}  // namespace platform
