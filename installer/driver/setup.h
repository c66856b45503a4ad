#pragma once
// The setup object: every subsystem's state for the whole run. The entry point makes one;
// operations take it by reference; a test makes a fresh one.

#include "installer/diskspace/disk_space.h"
#include "installer/driver/driver_state.h"
#include "installer/fileinstall/file_install.h"
#include "installer/installlog/install_log.h"
#include "installer/messages/messages.h"
#include "installer/platform/helper_library.h"
#include "installer/product/product.h"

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
  platform::HelperLibrary helper;
  forms::Form* background = nullptr;  // frmSetup, from the program's start to its end
  forms::Form* copy_form = nullptr;   // frmCopy while it is shown
};
