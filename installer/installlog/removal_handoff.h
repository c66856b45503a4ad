#pragma once
// Handing the install log over to the application-removal program.

struct Setup;

namespace installlog {

// Stage of the main sequence; until the hand-off is built the log stays where it is.
void PlaceRemovalLog(Setup& setup);

}  // namespace installlog
