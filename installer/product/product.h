#pragma once
// The product's options dialog, settings files, merge file and extra icons.

#include <memory>
#include <string>

#include "installer/groups/groups.h"
#include "installer/platform/helper_library.h"
#include "installer/product/options_form.h"
#include "installer/registry/registry.h"
#include "installer/session/session.h"
#include "installer/setupinfo/setup_info.h"

namespace product {

// The component options of the options dialog, as it left them, and the dialog itself, kept
// loaded and hidden from its first showing to the end of the run.
struct ProductState {
  bool check_full = false;
  bool check_personal = false;
  bool check_rivuvur = false;
  std::shared_ptr<OptionsForm> options;
};

// The document directory proposed: [Settings] OutputDir of TRMAKER.INI in the Windows
// directory, else the program files root followed by TRDOCS.
void LoadDocumentDirectory(session::Session& session, const setupinfo::SetupInfoState& setup_info,
                           registry::RegistryState& registry, std::string& document_directory);
// frmOptions filled afresh (every component checked, the directories in upper case), shown
// until a component is chosen and the document directory is not empty, then hidden. Sets the
// destination and document directories from what was typed.
void RunOptionsDialog(session::Session& session, ProductState& product,
                      std::string& destination_directory, std::string& document_directory,
                      AskForDirectoryFunction ask_for_directory);
// Stages of the product's own steps that are not built yet change nothing.
void InstallAutomakerSettings(session::Session& session, ProductState& product);
// Where the product's programs are, for its icons.
struct ProductPlaces {
  std::string destination_directory;  // ends with a backslash
  std::string application_directory;  // where the application's program went; may be empty
  std::string application_exe;
};
// The icons of the chosen components in the current program group (through the helper
// library's common group when the installer runs with administrator rights), and on Windows
// NT 4.0 the rivu vur's shortcut on the desktop that all users share.
void CreateProductIcons(session::Session& session, const ProductState& product,
                        groups::GroupsState& groups, platform::HelperLibrary& helper,
                        forms::Form* window, const ProductPlaces& places);
void SaveProductSettings(session::Session& session, ProductState& product);

}  // namespace product
