#pragma once
// The setup object: the session and every subsystem's state for the whole run. Only the
// driver sees it whole: it hands each operation the session and the states that operation
// uses. The entry point makes one; a test makes a fresh one.

#include "installer/diskspace/disk_space.h"
#include "installer/driver/driver_state.h"
#include "installer/driver/unattended_run.h"
#include "installer/fileinstall/copy_dialog.h"
#include "installer/fileinstall/file_install.h"
#include "installer/groups/groups.h"
#include "installer/installlog/removal_handoff.h"
#include "installer/messages/status_window.h"
#include "installer/platform/helper_library.h"
#include "installer/platform/shell_folder_path.h"
#include "installer/product/product.h"
#include "installer/registration/registration.h"
#include "installer/registry/registry_text.h"
#include "installer/session/session.h"
#include "installer/setupinfo/setup_info.h"

struct Setup {
  // The session's exit routine is the driver's QuitSetup on this object.
  Setup();
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;

  session::Session session;
  driver::DriverState driver;
  setupinfo::SetupInfoState setup_info;
  installlog::InstallLogState log;
  diskspace::DiskSpaceState disk;
  fileinstall::FileInstallState files;
  product::ProductState product;
  groups::GroupsState groups;
  registry::RegistryState registry;
  registration::RegistrationState registration;
  platform::HelperLibrary helper;
  // The shell's folders are asked for many times near the end of the run.
  platform::ShellLibraryHold shell_library;
  messages::StatusWindow status_window;  // frmMessage
  fileinstall::CopyForm copy_dialog{session};  // frmCopy
  // Last, so that the stand-in is taken down before the state it answers for.
  driver::UnattendedRunState unattended;
};
