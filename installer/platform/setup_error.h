#pragma once
// The one error type of the installer: a run-time failure with a number and a description,
// raised by an operation that cannot do its job and caught where a failure is handled. A
// failure that a Windows service reported keeps that service's error code as well.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// Error numbers that callers test for.
inline constexpr int kErrorFileNotFound = 53;
inline constexpr int kErrorBadFileName = 52;
inline constexpr int kErrorPathNotFound = 76;
inline constexpr int kErrorPermissionDenied = 70;
inline constexpr int kErrorHelperLibrary = 48;     // a helper library or one of its functions is missing
inline constexpr int kErrorInvalidArgument = 5;    // a call with an argument it cannot take
inline constexpr int kErrorOverflow = 6;           // a number too large for its type
inline constexpr int kErrorTypeMismatch = 13;      // a text that is not of the kind asked for
inline constexpr int kErrorInternal = 51;          // a Windows service failed unexpectedly

class SetupError : public std::runtime_error {
 public:
  SetupError(int number, const std::string& description, std::uint32_t windows_error = 0)
      : std::runtime_error(description), number_(number), windows_error_(windows_error) {}
  int number() const { return number_; }
  std::string description() const { return what(); }
  // The Windows error code behind the failure; 0 when no Windows service reported one.
  std::uint32_t windows_error() const { return windows_error_; }

 private:
  int number_;
  std::uint32_t windows_error_;
};

// How a text names a Windows error code by its number.
inline std::string WindowsErrorNumber(std::uint32_t error) {
  return "Windows error " + std::to_string(error);
}

// A Windows service's failure as the installer's error, its code kept: the description says
// what could not be done, then names the code in parentheses, then ends the sentence:
// "The file 'A.INI' cannot be opened (Windows error 5)."
inline SetupError WindowsFailure(int number, const std::string& what, std::uint32_t error,
                                 const std::string& rest = ".") {
  return SetupError(number, what + " (" + WindowsErrorNumber(error) + ")" + rest, error);
}

}  // namespace platform
