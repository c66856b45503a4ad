#pragma once
// The one failure of the packager: what went wrong, said for the person who runs it.

#include <stdexcept>

namespace packager {

class PackagerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace packager
