#pragma once
// The main installation sequence: everything the installer does, in order, from the start to
// QuitSetup.

struct Setup;

namespace driver {

class BackgroundForm;

// Never returns: every way out goes through QuitSetup.
void RunMainSequence(Setup& setup, BackgroundForm& background);

}  // namespace driver
