#include "installer/product/product.h"

#include <windows.h>

#include "installer/platform/forms.h"
#include "installer/platform/shell_folder_path.h"
#include "installer/platform/windows_services.h"
#include "installer/session/install_log.h"
#include "installer/setupinfo/destination_macros.h"

namespace product {

void LoadDocumentDirectory(session::Session& session, const setupinfo::SetupInfoState& setup_info,
                           registry::RegistryState& registry, std::string& document_directory) {
  std::string fallback =
      setupinfo::ResolveDestinationMacro(session, setup_info, registry, "$(ProgramFiles)") +
      "TRDOCS";
  char read[255] = {};
  platform::Services().GetPrivateProfileStringA("Settings", "OutputDir", fallback.c_str(), read,
                                                sizeof read, "TRMAKER.INI");
  document_directory = read;
}
void InstallAutomakerSettings(session::Session&, ProductState&) {}
namespace {

constexpr std::int32_t kWindowsNt351 = 1;

void CreateIcon(session::Session& session, groups::GroupsState& groups,
                platform::HelperLibrary& helper, forms::Form* window, const std::string& target,
                const std::string& title) {
  if (helper.RunningAsAdministrator() == 0) {
    groups::CreateProgramIcon(session, groups, window, target, "", title);
  } else {
    groups::CreateCommonItem(session, groups, helper, target, title);
  }
}

// The link is a file like any other the installation makes: on record before it is made,
// with the file it replaces.
void CreateRivuVurShortcut(session::Session& session, platform::HelperLibrary& helper,
                           const ProductPlaces& places) {
  // Where the helper library saves it.
  std::string link = platform::CommonDesktopFolder() + "\\RivuVur.lnk";
  session::NewLogAction(session, session::kPrivateFile, session::ActionData(link));
  if (helper.CreateShortcut(places.destination_directory + places.application_exe, "RivuVur",
                            "RivuVur") != 0) {
    session::CommitLogAction(session);
    return;
  }
  session::AbortLogAction(session);
  forms::ShowMessageBox("Could not create the RivuVur shortcut", session.application_title,
                        MB_OK | MB_ICONEXCLAMATION);
  session::QuitSetup(session, session.background, session::kExitFailure);
}

}  // namespace

void CreateProductIcons(session::Session& session, const ProductState& product,
                        groups::GroupsState& groups, platform::HelperLibrary& helper,
                        forms::Form* window, const ProductPlaces& places) {
  if (product.check_full)
    CreateIcon(session, groups, helper, window, places.destination_directory + "TRAUTMK.EXE",
               "Quillora Rirovoz");
  if (product.check_personal)
    CreateIcon(session, groups, helper, window,
               places.application_directory + places.application_exe, "Personal Quillora Rirovoz");
  if (!product.check_rivuvur) return;
  if (helper.OSVersion() == kWindowsNt351) {
    CreateIcon(session, groups, helper, window, places.destination_directory + "RivuVur.exe",
               "RivuVur");
  } else {
    CreateRivuVurShortcut(session, helper, places);
  }
}
void SaveProductSettings(session::Session&, ProductState&) {}

}  // namespace product
