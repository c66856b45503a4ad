/*
 * Calls functions exported by a helper DLL that is loaded only when one of them is first needed.
 * Each public method passes its own slot and export name to Bind, which loads the library if
 * necessary, looks up the address and keeps it in the slot for later calls. The address is then
 * cast to the export's signature and called. A missing library or export throws before any call is
 * made, while the export's own result goes back to the caller unexamined.
 */
#include "installer/platform/helper_library.h"

#include <utility>

#include "installer/platform/setup_error.h"

namespace platform {
namespace {

// The exports' own signatures: stdcall, ANSI texts, 32-bit numbers.
using CreateShortcutFunction = LONG(WINAPI*)(LPCSTR target_path, LPCSTR link_name,
                                             LPCSTR description);
using NoArgumentFunction = LONG(WINAPI*)();
using ModifyLogFileFunction = void(WINAPI*)(LPCSTR log_path);
using IsFile1OlderFunction = LONG(WINAPI*)(LPCSTR file1_path, LPCSTR file2_path);
using ProgManDDEFunction = LONG(WINAPI*)(LONG command, LPSTR buffer, LONG third);

// The cast is unchecked: Function must match the export's real parameters and calling convention,
// or the call corrupts the stack.
template <typename Function>
Function As(FARPROC address) {
  // Through the generic function pointer type, which the compiler accepts as a cast target.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

}  // namespace

HelperLibrary::HelperLibrary(std::string file_name) : file_name_(std::move(file_name)) {}

// Returns a callable address or throws, never null. A failure leaves the slot null, so the next
// call tries again.
FARPROC HelperLibrary::Bind(FARPROC& slot, const char* function_name) {
  if (slot) return slot;
  if (!library_) {
    library_.reset(::LoadLibraryA(file_name_.c_str()));
    if (!library_) {
      // Read at once, since building the message below could change the thread's last error.
      const DWORD error = ::GetLastError();
      throw WindowsFailure(kErrorHelperLibrary,
                           "The helper library \"" + file_name_ + "\" cannot be loaded", error,
                           std::string(", so its function \"") + function_name +
                               "\" cannot be called.");
    }
  }
  // The name must match the export exactly, including case.
  slot = ::GetProcAddress(library_.get(), function_name);
  if (!slot) {
    const DWORD error = ::GetLastError();
    throw SetupError(kErrorHelperLibrary,
                     "The helper library \"" + file_name_ + "\" has no function \"" +
                         function_name + "\".",
                     error);
  }
  return slot;
}

std::int32_t HelperLibrary::CreateShortcut(const std::string& target_path,
                                           const std::string& link_name,
                                           const std::string& description) {
  auto function = As<CreateShortcutFunction>(Bind(create_shortcut_, "CreateShortcut"));
  // The pointers are valid only during the call, and the export sees each text up to its first
  // null character.
  return function(target_path.c_str(), link_name.c_str(), description.c_str());
}

std::int32_t HelperLibrary::RunningAsAdministrator() {
  return As<NoArgumentFunction>(Bind(running_as_administrator_, "RunningAsAdministrator"))();
}

std::int32_t HelperLibrary::OSVersion() {
  return As<NoArgumentFunction>(Bind(os_version_, "OSVersion"))();
}

void HelperLibrary::ModifyLogFile(const std::string& log_path) {
  As<ModifyLogFileFunction>(Bind(modify_log_file_, "ModifyLogFile"))(log_path.c_str());
}

std::int32_t HelperLibrary::IsFile1Older(const std::string& file1_path,
                                         const std::string& file2_path) {
  auto function = As<IsFile1OlderFunction>(Bind(is_file1_older_, "IsFile1Older"));
  return function(file1_path.c_str(), file2_path.c_str());
}

// The buffer goes both ways: the caller's text goes in and the export may write over it in place.
std::int32_t HelperLibrary::ProgManDDE(std::int32_t command, std::string& buffer,
                                       std::int32_t third) {
  auto function = As<ProgManDDEFunction>(Bind(prog_man_dde_, "ProgManDDE"));
  // Grown before data() is taken, because resizing can move the storage. Shorter text is padded
  // with nulls and a longer buffer keeps its size; nothing trims it afterwards, so the caller must
  // find the end of the text.
  if (buffer.size() < kProgManDDEBufferSize) buffer.resize(kProgManDDEBufferSize, '\0');
  return function(command, buffer.data(), third);
}

}  // namespace platform
