#pragma once
// The one error type of the installer: a run-time failure with a number and a description,
// raised by an operation that cannot do its job and caught where a failure is handled.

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
  SetupError(int number, const std::string& description)
      : std::runtime_error(description), number_(number) {}
  int number() const { return number_; }
  std::string description() const { return what(); }

 private:
  int number_;
};

}  // namespace platform
