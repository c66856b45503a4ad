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
// Where the product's settings come from and go.
struct SettingsPlaces {
  std::string source_directory;       // ends with a backslash
  std::string destination_directory;  // ends with a backslash
  std::string windows_directory;      // ends with a backslash: where the settings files are
};
// The automaker merge file for the Windows version (the helper library's OSVersion: Dir1 for 1,
// Windows NT 3.51, else Dir2) copied
// from the source into the destination directory and merged into TRAUTOMK.INI: entries the
// settings file has already keep their values. The copy is on record as a file the installer
// makes and deletes again (the exit routine deletes it), each entry merged as a profile entry.
// A copy that fails throws, for the main sequence's failure handler.
void InstallAutomakerSettings(session::Session& session, std::int32_t windows_version,
                              const SettingsPlaces& places);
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
// The document directory as TRMAKER.INI's OutputDir, the read-me program copied from the
// source, and the automaker's input directory (the document directory + \ORIGINAL, unless
// TRAUTOMK.INI names one; the document directory loses a trailing backslash for it) and output
// directory (the document directory unless it names one) written into TRAUTOMK.INI and made,
// with the rivu vur's automaker when that component was chosen. Every entry, the copy and each
// level of the directories are on record before they are made; a directory that cannot be
// made is told in one message and the installation goes on. A copy that fails throws, for the
// main sequence's failure handler.
void SaveProductSettings(session::Session& session, const ProductState& product,
                         const SettingsPlaces& places, std::string& document_directory);

}  // namespace product
