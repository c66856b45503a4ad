#include "installer/installlog/removal_handoff.h"

namespace installlog {

void PlaceRemovalLog(Setup&) {}

}  // namespace installlog
