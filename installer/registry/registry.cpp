#include "installer/registry/registry.h"

namespace registry {

void RegisterAppPath(Setup&, const std::string&, const std::string&, const std::string&) {}

}  // namespace registry
