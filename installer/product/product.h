#pragma once
// The product's options dialog, settings files, merge file and extra icons.

#include <string>

#include "installer/groups/groups.h"
#include "installer/platform/helper_library.h"
#include "installer/session/session.h"

namespace product {

// The component options of the options dialog.
struct ProductState {
  bool check_full = false;
  bool check_personal = false;
  bool check_rivuvur = false;
};

// Stages of the product's own steps that are not built yet change nothing, but for the options
// dialog's opening state: every component option checked, as a person who goes on at once
// leaves them.
void LoadDocumentDirectory(session::Session& session, ProductState& product);
void RunOptionsDialog(session::Session& session, ProductState& product);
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
