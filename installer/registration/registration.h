#pragma once
// Registering the components that the copy engine listed.

struct Setup;

namespace registration {

// Stage of the main sequence; until the registration list is built there is nothing to register.
void RegisterDeferredFiles(Setup& setup);

}  // namespace registration
