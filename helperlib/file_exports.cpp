// IsFile1Older, GetFileExtension and ModifyLogFile: the file helpers.

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "helperlib/file_helpers.h"
#include "helperlib/insthelp.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"

namespace {

bool IsSystemLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != FALSE; }

std::optional<helperlib::ProductVersion> ProductVersionOf(LPCSTR path) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> information(size);
  if (!::GetFileVersionInfoA(path, 0, size, information.data())) return std::nullopt;
  void* fixed = nullptr;
  UINT fixed_size = 0;
  char root[] = "\\";
  if (!::VerQueryValueA(information.data(), root, &fixed, &fixed_size) || !fixed ||
      fixed_size < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
  return helperlib::ProductVersionFromFields(info->dwProductVersionMS, info->dwProductVersionLS);
}

// The whole of text into a new file at path, on the disk before the file is closed; false on
// any failure, a full disk included, and the file then removed.
bool WriteDurably(const std::string& path, const std::string& text) {
  bool written = false;
  {
    platform::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD count = 0;
    written =
        ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &count, nullptr) &&
        count == text.size() && ::FlushFileBuffers(file.get());
  }
  if (!written) ::DeleteFileA(path.c_str());
  return written;
}

// The log stays whole through every step: the new text goes to a file beside it, is flushed,
// and only then renamed over the log in one step, so a process killed or a disk filled at any
// point leaves the old log or the new one, never a part of either.
void RemoveEntriesFromLog(const std::string& log_path) {
  std::string log;
  if (platform::ReadWholeFile(log_path, log) != ERROR_SUCCESS) return;
  const std::string kept = helperlib::RemovePrinterDriverEntries(log);
  if (kept == log) return;
  const std::string replacement = helperlib::ReplacementLogPath(log_path, IsSystemLeadByte);
  if (!WriteDurably(replacement, kept)) return;
  if (!::MoveFileExA(replacement.c_str(), log_path.c_str(), MOVEFILE_REPLACE_EXISTING))
    ::DeleteFileA(replacement.c_str());
}

}  // namespace

extern "C" LONG WINAPI IsFile1Older(LPCSTR file1_path, LPCSTR file2_path) {
  try {
    if (!file1_path || !file2_path) return 0;
    const std::optional<helperlib::ProductVersion> first = ProductVersionOf(file1_path);
    if (!first) return 0;
    const std::optional<helperlib::ProductVersion> second = ProductVersionOf(file2_path);
    if (!second) return 0;
    return helperlib::IsVersionLower(*first, *second) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" LONG WINAPI GetFileExtension(LPSTR path) {
  if (!path) return 0;
  // The extension is a part of the text already in the buffer, so it always fits; memmove
  // because the two overlap.
  const std::string_view extension = helperlib::FileExtension(path, IsSystemLeadByte);
  std::memmove(path, extension.data(), extension.size());
  path[extension.size()] = '\0';
  return static_cast<LONG>(extension.size());
}

extern "C" void WINAPI ModifyLogFile(LPCSTR log_path) {
  try {
    if (log_path) RemoveEntriesFromLog(log_path);
  } catch (...) {
  }
}
