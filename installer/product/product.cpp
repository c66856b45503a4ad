#include "installer/product/product.h"

#include <windows.h>

#include "installer/fileinstall/directories.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/shell_folder_path.h"
#include "installer/platform/windows_services.h"
#include "installer/session/install_log.h"
#include "installer/setupinfo/destination_macros.h"
#include "installer/setupinfo/ini_file.h"
#include "installer/text/path_files.h"

namespace product {
namespace {

constexpr std::int32_t kWindowsNt351 = 1;
constexpr char kSettingsFile[] = "TRMAKER.INI";
constexpr char kAutomakerSettingsFile[] = "TRAUTOMK.INI";
constexpr char kSettingsSection[] = "Settings";
constexpr char kRivuVurSection[] = "Rivu Vur";

// A plain copy that replaces what is there, on record first as an action of the key (the copy
// of a file already there is taken for its image). A failure throws. A copy that failed on its
// way may have left part of a file, over the one that was there: its action then stays on
// record, committed, so that the removal program puts back what the image says. Only a failed
// copy that left no file where there was none changed nothing, and its action is aborted.
void CopyOnRecord(session::Session& session, const char* action_key, const std::string& source,
                  const std::string& destination) {
  const bool was_there = text::IsExistingFile(destination);
  session::NewLogAction(session, action_key, session::ActionData(destination));
  session::TakeMissingBackups(session);
  if (CopyFileA(source.c_str(), destination.c_str(), FALSE)) {
    session::CommitLogAction(session);
    return;
  }
  DWORD error = GetLastError();
  const std::string failure = "The file '" + source + "' cannot be copied to '" + destination + "'";
  if (was_there || text::IsExistingFile(destination)) {
    session::WriteLogError(session, failure);
    session::CommitLogAction(session);
  } else {
    session::AbortLogAction(session);
  }
  throw platform::WindowsFailure(platform::kErrorFileNotFound, failure, error);
}

}  // namespace

void LoadDocumentDirectory(session::Session& session, const setupinfo::SetupInfoState& setup_info,
                           registry::RegistryState& registry, std::string& document_directory) {
  std::string fallback =
      setupinfo::ResolveDestinationMacro(session, setup_info, registry, "$(ProgramFiles)") +
      "TRDOCS";
  char read[255] = {};
  platform::Services().GetPrivateProfileStringA(kSettingsSection, "OutputDir", fallback.c_str(),
                                                read, sizeof read, kSettingsFile);
  document_directory = read;
}

void InstallAutomakerSettings(session::Session& session, std::int32_t windows_version,
                              const SettingsPlaces& places) {
  const char* folder = windows_version == kWindowsNt351 ? "Dir1\\" : "Dir2\\";
  // The exit routine deletes the copy: a file the installer makes and deletes again.
  CopyOnRecord(session, session::kTemporaryFile, places.source_directory + folder + "trautomk.app",
               places.destination_directory + "trautomk.app");
  setupinfo::MergeIniFile(session, places.windows_directory + kAutomakerSettingsFile,
                          places.destination_directory + "TRAUTOMK.APP");
}

void SaveProductSettings(session::Session& session, const ProductState& product,
                         const SettingsPlaces& places, std::string& document_directory) {
  const std::string automaker_settings = places.windows_directory + kAutomakerSettingsFile;
  setupinfo::WriteIniValueLogged(session, places.windows_directory + kSettingsFile,
                                 kSettingsSection, "OutputDir", document_directory);
  CopyOnRecord(session, session::kPrivateFile, places.source_directory + "readme.exe",
               places.destination_directory + "readme.exe");

  std::string input_directory =
      setupinfo::ReadIniValue(automaker_settings, kSettingsSection, "InputDir");
  if (input_directory.empty()) {
    if (!document_directory.empty() && document_directory.back() == '\\')
      document_directory.pop_back();
    input_directory = document_directory + "\\ORIGINAL";
    setupinfo::WriteIniValueLogged(session, automaker_settings, kSettingsSection, "InputDir",
                                   input_directory);
  }
  fileinstall::CreateDirectoryLoggedQuietly(session, input_directory);

  std::string output_directory =
      setupinfo::ReadIniValue(automaker_settings, kSettingsSection, "OutputDir");
  if (output_directory.empty()) {
    output_directory = document_directory;
    setupinfo::WriteIniValueLogged(session, automaker_settings, kSettingsSection, "OutputDir",
                                   output_directory);
  }
  fileinstall::CreateDirectoryLoggedQuietly(session, output_directory);

  if (product.check_rivuvur)
    setupinfo::WriteIniValueLogged(session, automaker_settings, kRivuVurSection, "Automaker",
                                   places.destination_directory + "TRPAUTMK.EXE");
}

namespace {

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
}  // namespace product
