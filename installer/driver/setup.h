#pragma once
// The setup object: every subsystem's state for the whole run. The entry point makes one;
// operations take it by reference; a test makes a fresh one.

#include "installer/diskspace/disk_space.h"
#include "installer/driver/driver_state.h"
#include "installer/driver/unattended_run.h"
#include "installer/fileinstall/file_install.h"
#include "installer/installlog/install_log.h"
#include "installer/messages/messages.h"
#include "installer/messages/status_window.h"
#include "installer/platform/helper_library.h"
#include "installer/product/product.h"
#include "installer/registration/registration.h"
#include "installer/registry/registry_text.h"

namespace forms {
class Form;
}

struct Setup {
  driver::DriverState driver;
  messages::MessagesState messages;
  installlog::InstallLogState log;
  diskspace::DiskSpaceState disk;
  fileinstall::FileInstallState files;
  product::ProductState product;
  registry::RegistryState registry;
  registration::RegistrationState registration;
  platform::HelperLibrary helper;
  forms::Form* background = nullptr;  // frmSetup, from the program's start to its end
  forms::Form* copy_form = nullptr;   // frmCopy while it is shown
  messages::StatusWindow status_window;  // frmMessage
  // Last, so that the stand-in is taken down before the state it answers for.
  driver::UnattendedRunState unattended;
};
