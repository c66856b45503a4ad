// instremove.exe: the application-removal program. It rolls back an installation that did
// not finish (-f) or removes an installed application, as its install log records them.
#include <windows.h>

#include <exception>

#include "removal/removal_run.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    return removal::RunRemoval(GetCommandLineA());
  } catch (const std::exception& failure) {
    MessageBoxA(nullptr, failure.what(), "Application Removal", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    return removal::kExitLeftSome;
  }
}
