#include "installer/registration/registration.h"

namespace registration {

void RegisterDeferredFiles(Setup&) {}

}  // namespace registration
