/*
 * Hands an exit request to the session's callback, or ends the process itself without one.
 */
#include "installer/session/session.h"

#include "installer/platform/windows_services.h"

namespace session {

void QuitSetup(Session& session, forms::Form* window, int code) {
  if (session.end_run) {
    session.end_run(window, code);
    return;
  }
  platform::EndProgram(static_cast<unsigned>(code));
}

}  // namespace session
