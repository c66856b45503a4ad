/*
 * Converts and checks paths by asking Windows or the setup toolkit. Both path conversions share
 * one helper that owns the buffer and turns a bad length into a SetupError, whereas the existence
 * checks open a file or search handle and report failure as false. The one-argument
 * ParentDirectory joins the text-only version to the current directory of the process.
 */
#include "installer/text/path_files.h"

#include <windows.h>

#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/text/path_text.h"

namespace text {
namespace {

// The buffer that the path conversions fill, NUL-padded.
constexpr long kPathBufferSize = 300;
constexpr long kWindowsNTPlatformBit = 1;
constexpr long kWindows95PlatformBit = 2;

// Runs a conversion that writes its answer into a path buffer and returns its length: 0 is a
// failure, and so is a length that the buffer cannot have held.
template <typename Conversion>
std::string ConvertedPath(const std::string& path, const char* form, Conversion convert) {
  std::string buffer(kPathBufferSize, '\0');
  long length = convert(buffer.data(), kPathBufferSize);
  if (length <= 0)
    throw platform::SetupError(platform::kErrorFileNotFound,
                               std::string("The ") + form + " form of the path \"" + path +
                                   "\" cannot be found; the path may not exist",
                               GetLastError());
  // A Windows path call given too small a buffer returns the size it needs, so a length of 300 or
  // more means the answer was not written whole. The longest one accepted is 299, which leaves
  // room for the NUL.
  if (length >= kPathBufferSize)
    throw platform::SetupError(platform::kErrorFileNotFound,
                               std::string("The ") + form + " form of the path \"" + path +
                                   "\" is longer than " + std::to_string(kPathBufferSize - 1) +
                                   " characters");
  return TextBeforeNul(buffer);
}

}  // namespace

std::string CurrentDirectory() {
  platform::WindowsServices& services = platform::Services();
  // With no buffer the call returns the size needed, the NUL included; the second call returns the
  // length without it. For C:\DOC these are 7 and 6, so the resize drops the NUL.
  DWORD needed = services.GetCurrentDirectoryA(0, nullptr);
  if (needed == 0) return "";
  std::string buffer(needed, '\0');
  DWORD length = services.GetCurrentDirectoryA(needed, buffer.data());
  // Another thread may change the directory between the two calls; a length that reaches needed
  // then means the buffer was too small.
  if (length == 0 || length >= needed) return "";
  buffer.resize(length);
  return buffer;
}

std::string LongPathOf(const std::string& path) {
  return ConvertedPath(path, "long", [&](char* buffer, long size) {
    return platform::Toolkit().GetLongPathName(path, buffer, size);
  });
}

std::string ShortPathOf(const std::string& path) {
  return ConvertedPath(path, "short", [&](char* buffer, long size) {
    return static_cast<long>(
        platform::Services().GetShortPathNameA(path.c_str(), buffer, static_cast<DWORD>(size)));
  });
}

bool IsExistingFile(const std::string& path) {
  std::string name = path;
  if (!name.empty() && name.back() == '\\') name.pop_back();
  // Without backup semantics a directory cannot be opened, so it answers false here.
  platform::UniqueFile file(::CreateFileA(name.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Device names such as NUL can be opened too, so the handle must also be one on a disk file.
  return file && ::GetFileType(file.get()) == FILE_TYPE_DISK;
}

bool IsExistingDirectory(const std::string& path) {
  std::string directory = path;
  AddPathSeparator(directory);
  WIN32_FIND_DATAA entry;
  // For C:\APP the search is for C:\APP\., the directory's own entry, whose attributes then
  // describe it.
  platform::UniqueFind self(::FindFirstFileA((directory + ".").c_str(), &entry));
  if (self) return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A drive root has no "." entry to find; there, any entry at all shows that it is there.
  platform::UniqueFind any(::FindFirstFileA((directory + "*").c_str(), &entry));
  return static_cast<bool>(any);
}

unsigned DriveTypeOf(int drive_number) {
  if (drive_number < 0 || drive_number >= 26) return DRIVE_NO_ROOT_DIR;
  std::string root = {static_cast<char>('A' + drive_number), ':', '\\'};
  return platform::Services().GetDriveTypeA(root.c_str());
}

std::string ParentDirectory(const std::string& path) {
  return ParentDirectory(path, CurrentDirectory);
}

bool IsWindowsNT() { return (platform::Toolkit().GetWinPlatform() & kWindowsNTPlatformBit) != 0; }

bool HasNewShell() {
  if (platform::Toolkit().GetWinPlatform() & kWindows95PlatformBit) return true;
  return platform::Toolkit().fNTWithShell() != 0;
}

}  // namespace text
