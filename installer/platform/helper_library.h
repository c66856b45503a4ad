#pragma once
// The installer's binding to the helper library insthelp.dll: the six exports it declares,
// bound by name. The library is loaded, and each function looked up, at the first call of
// that function; the library then stays loaded until this object goes. A library or a
// function that cannot be found makes the call throw SetupError(kErrorHelperLibrary), which
// the calling step's failure handler reports.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "installer/platform/win_handles.h"

namespace platform {

// The group list that ProgManDDE command 2 writes is at most this long, terminator included.
inline constexpr std::size_t kProgManDDEBufferSize = 2048;

class HelperLibrary {
 public:
  explicit HelperLibrary(std::string file_name = "insthelp.dll");
  HelperLibrary(const HelperLibrary&) = delete;
  HelperLibrary& operator=(const HelperLibrary&) = delete;

  const std::string& file_name() const { return file_name_; }

  // 1 when the link file was saved, 0 otherwise.
  std::int32_t CreateShortcut(const std::string& target_path, const std::string& link_name,
                              const std::string& description);
  // 1 when the caller's token holds the built-in Administrators group, else 0.
  std::int32_t RunningAsAdministrator();
  // 2 Windows NT 4.x, 1 Windows NT 3.51 and later 3.x, 0 anything else.
  std::int32_t OSVersion();
  void ModifyLogFile(const std::string& log_path);
  // 1 when file 1's product version is lower than file 2's, else 0.
  std::int32_t IsFile1Older(const std::string& file1_path, const std::string& file2_path);
  // The library reads the buffer as a zero-terminated text and, for command 2, writes the
  // group list into the buffer's own storage; the buffer is left as written. A buffer shorter
  // than kProgManDDEBufferSize is first lengthened with zero bytes to that size, so the
  // library never writes past it. The result is always 0.
  std::int32_t ProgManDDE(std::int32_t command, std::string& buffer, std::int32_t third);

 private:
  // The address of an export, loading the library first if need be; cached in slot.
  FARPROC Bind(FARPROC& slot, const char* function_name);

  std::string file_name_;
  UniqueLibrary library_;
  FARPROC create_shortcut_ = nullptr;
  FARPROC running_as_administrator_ = nullptr;
  FARPROC os_version_ = nullptr;
  FARPROC modify_log_file_ = nullptr;
  FARPROC is_file1_older_ = nullptr;
  FARPROC prog_man_dde_ = nullptr;
};

}  // namespace platform
