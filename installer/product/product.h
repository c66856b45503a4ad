#pragma once
// The product's options dialog, settings files, merge file and extra icons.

#include <string>

#include "installer/session/session.h"

namespace product {

// The component options of the options dialog. The dialog is not built yet, so no box is
// checked and only the "Files" section is installed.
struct ProductState {
  bool check_full = false;
  bool check_personal = false;
  bool check_rivuvur = false;
};

// Stages of the product's own steps; until they are built they change nothing (the options
// dialog leaves the values as they were).
void LoadDocumentDirectory(session::Session& session, ProductState& product);
void RunOptionsDialog(session::Session& session, ProductState& product);
void InstallAutomakerSettings(session::Session& session, ProductState& product);
void CreateProductIcons(session::Session& session, ProductState& product);
void SaveProductSettings(session::Session& session, ProductState& product);

}  // namespace product
