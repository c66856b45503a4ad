#include "installer/driver/main_sequence.h"

#include <windows.h>

#include <exception>

#include "installer/diskspace/disk_space.h"
#include "installer/driver/background_form.h"
#include "installer/driver/quit_setup.h"
#include "installer/driver/sequence_text.h"
#include "installer/driver/setup.h"
#include "installer/driver/start_up.h"
#include "installer/fileinstall/directories.h"
#include "installer/fileinstall/file_install.h"
#include "installer/groups/groups.h"
#include "installer/installlog/install_log.h"
#include "installer/installlog/removal_handoff.h"
#include "installer/messages/dialogs.h"
#include "installer/messages/messages.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/product/product.h"
#include "installer/registration/registration.h"
#include "installer/registry/registry.h"
#include "installer/setupinfo/destination_macros.h"
#include "installer/setupinfo/ini_file.h"
#include "installer/setupinfo/path_files.h"
#include "installer/setupinfo/path_text.h"

namespace driver {
namespace {

constexpr char kProposedGroupName[] = "Tarn Ridge";
constexpr int kAutomationGroupName = 510;
constexpr int kAutomationManagerTitle = 511;
constexpr int kConnectionManagerTitle = 512;
constexpr int kCheckingDiskSpace = 501;
constexpr int kCreatingIcons = 502;
constexpr int kUpdatingSystem = 503;

// Runs one step of the sequence under its failure handler: a run-time failure is shown with
// message 507; Retry carries the step out again from its beginning, Cancel asks through
// QuitSetup whether to abort, and when the user declines the step is carried out again too.
template <typename Step>
auto RunStep(Setup& setup, BackgroundForm& background, Step&& step) {
  for (;;) {
    std::string description;
    try {
      return step();
    } catch (const std::exception& failure) {
      description = failure.what();
    }
    int answer = messages::ShowLoggedMessage(
        setup,
        description + setup.messages.two_line_feeds +
            messages::LoadMessage(messages::kUnexpectedError),
        MB_RETRYCANCEL | MB_ICONEXCLAMATION, setup.driver.setup_title);
    if (answer != IDRETRY) QuitSetup(setup, &background, kExitAbort);
  }
}

std::string ReadSetupValue(Setup& setup, const char* key) {
  return setupinfo::ReadIniValue(setup.driver.setup_info_path, setupinfo::kSetupSection, key);
}

// The sections to install, in their fixed order, as the component options say.
std::vector<std::string> ChosenSections(const Setup& setup) {
  std::vector<std::string> sections{setupinfo::kFilesSection};
  if (setup.product.check_full) sections.push_back(setupinfo::kFullSection);
  if (setup.product.check_personal) sections.push_back(setupinfo::kPersonalSection);
  if (setup.product.check_rivuvur) sections.push_back(setupinfo::kRivuVurSection);
  return sections;
}

void AskForProgramGroup(Setup& setup) {
  std::string buffer(platform::kProgManDDEBufferSize, ' ');
  setup.helper.ProgManDDE(2, buffer, 0);
  groups::ShowProgramGroupDialog(setup, SplitGroupList(buffer));
}

void MakeRemoteAutomationGroup(Setup& setup, BackgroundForm& background) {
  const fileinstall::FileInstallState& installed = setup.files;
  if (installed.automation_manager_path.empty() && installed.connection_manager_path.empty())
    return;
  groups::CreateProgramGroup(setup, &background, messages::LoadMessage(kAutomationGroupName),
                             "RemAuto.GRP");
  if (!installed.connection_manager_path.empty())
    groups::CreateProgramIcon(setup, &background, installed.connection_manager_path, "",
                              messages::LoadMessage(kConnectionManagerTitle), false);
  if (!installed.automation_manager_path.empty())
    groups::CreateProgramIcon(setup, &background, installed.automation_manager_path, "",
                              messages::LoadMessage(kAutomationManagerTitle), false);
}

void MakeApplicationGroup(Setup& setup, BackgroundForm& background) {
  const std::string& name = setup.driver.program_group_name;
  std::string group_file = GroupFileName(setup.driver.application_exe.empty()
                                             ? setup.driver.application_title
                                             : setup.driver.application_exe);
  if (!setup.product.check_full && !setup.product.check_personal) return;
  if (setup.helper.RunningAsAdministrator() == 0) {
    groups::CreateProgramGroup(setup, &background, name, group_file);
  } else {
    // A common group goes through the helper library, past the install log.
    std::string buffer = name;
    setup.helper.ProgManDDE(3, buffer, static_cast<long>(name.size()) + 1);
  }
  setup.driver.group_made = true;
}

}  // namespace

void RunMainSequence(Setup& setup, BackgroundForm& bg) {
  DriverState& state = setup.driver;
  auto step = [&](auto&& body) { return RunStep(setup, bg, body); };

  step([&] {
    setup.messages.line_feed = "\n";
    setup.messages.two_line_feeds = "\n\n";
  });
  step([&] { messages::LoadMessageTitle(setup); });
  step([&] {
    state.windows_directory = WindowsDirectoryPath();
    state.system_directory = SystemDirectoryPath();
    if (!ContainsIgnoringCase(state.system_directory, state.windows_directory) &&
        !IsDirectoryWritable(state.system_directory))
      state.system_directory = state.windows_directory;
  });
  step([&] {
    ParseCommandLine(setup, ProcessArguments());
    setupinfo::AddPathSeparator(state.source_directory);
  });
  step([&] { state.setup_info_path = state.windows_directory + "SETUP.LST"; });
  step([&] {
    state.application_title = ReadSetupValue(setup, setupinfo::kTitleKey);
    if (state.application_title.empty()) {
      messages::ShowLoggedMessage(setup, messages::LoadMessage(messages::kSetupListCorrupt),
                                  MB_OK | MB_ICONSTOP, setup.messages.message_title);
      state.setup_title = messages::LoadMessage(messages::kSetupTitle, {{"|1", state.application_title}});
      QuitSetup(setup, &bg, kExitFailure);
    }
  });
  step([&] {
    state.setup_title = messages::LoadMessage(messages::kSetupTitle, {{"|1", state.application_title}});
  });
  step([&] { bg.ShowBackground(); });
  step([&] {
    if (setup.helper.OSVersion() == 0) {
      forms::ShowMessageBox("This software runs only under Windows NT 3.51 or later",
                            state.application_title, MB_OK | MB_ICONSTOP);
      QuitSetup(setup, &bg, kExitFailure);
    }
  });
  step([&] { bg.ShowWelcomeDialog(); });
  step([&] { state.application_exe = ReadSetupValue(setup, setupinfo::kAppExeKey); });
  step([&] {
    state.destination_directory =
        setupinfo::ResolveDestinationMacro(setup, ReadSetupValue(setup, setupinfo::kDefaultDirKey));
    while (state.destination_directory.empty() ||
           setupinfo::IsExistingFile(state.destination_directory)) {
      int answer = messages::ShowLoggedMessage(
          setup, messages::LoadMessage(messages::kNoDefaultDirectory),
          MB_OKCANCEL | MB_ICONQUESTION, setup.messages.message_title);
      if (answer == IDCANCEL) QuitSetup(setup, &bg, kExitFailure);
      bg.AskForDirectory("D");
    }
    setupinfo::AddPathSeparator(state.destination_directory);
  });

  // Steps 13 to 17 repeat until the disk-space review lets the installation go on.
  for (;;) {
    step([&] { product::LoadDocumentDirectory(setup); });
    step([&] { state.program_group_name = kProposedGroupName; });
    step([&] { product::RunOptionsDialog(setup); });
    step([&] {
      if (setup.product.check_full || setup.product.check_personal) AskForProgramGroup(setup);
    });
    bool go_on = step([&] {
      diskspace::ResetDiskSpaceTables(setup);
      messages::SetBusyPointer(setup, forms::kHourglassPointer);
      messages::ShowStatusMessage(setup, messages::LoadMessage(kCheckingDiskSpace));
      for (const std::string& section : ChosenSections(setup))
        diskspace::AddSectionSpaceNeeds(setup, section);
      messages::HideStatusMessage(setup);
      messages::SetBusyPointer(setup, forms::kDefaultPointer);
      return diskspace::ReviewDiskSpace(setup);
    });
    if (go_on) break;
  }

  step([&] {
    messages::SetBusyPointer(setup, forms::kHourglassPointer);
    fileinstall::ShowCopyDialog(setup);
    fileinstall::UpdateProgressBar(setup, 0, true);
  });
  step([&] { state.current_source_disk = 1; });
  step([&] { installlog::EnableInstallLog(setup, state.temporary_log_path); });
  step([&] { fileinstall::EnsureDirectoryPath(setup, state.destination_directory, false); });
  step([&] {
    for (const std::string& section : ChosenSections(setup))
      fileinstall::InstallFileSection(setup, section);
  });
  step([&] {
    fileinstall::UpdateProgressBar(setup, 1, true);
    fileinstall::HideCopyDialog(setup);
    messages::SetBusyPointer(setup, forms::kDefaultPointer);
  });
  step([&] { messages::ShowStatusMessage(setup, messages::LoadMessage(kUpdatingSystem)); });
  step([&] { product::InstallAutomakerSettings(setup); });
  step([&] { registration::RegisterDeferredFiles(setup); });
  step([&] { messages::ShowStatusMessage(setup, messages::LoadMessage(kCreatingIcons)); });
  step([&] { MakeRemoteAutomationGroup(setup, bg); });
  step([&] { messages::ShowStatusMessage(setup, messages::LoadMessage(kCreatingIcons)); });
  step([&] { MakeApplicationGroup(setup, bg); });
  step([&] { product::CreateProductIcons(setup); });
  step([&] { product::SaveProductSettings(setup); });
  step([&] {
    if (!state.application_exe.empty())
      registry::RegisterAppPath(setup, state.application_exe, setup.files.application_directory,
                                ReadSetupValue(setup, setupinfo::kAppPathKey));
  });
  step([&] {
    messages::HideStatusMessage(setup);
    groups::ActivateProgramManager(setup);
  });
  step([&] {
    if (installlog::IsWithinLogAction()) {
      messages::ShowLoggedMessage(setup, messages::LoadMessage(messages::kMissingCommitOrAbort),
                                  MB_OK | MB_ICONEXCLAMATION, state.setup_title);
      QuitSetup(setup, &bg, kExitFailure);
    }
  });
  step([&] { installlog::PlaceRemovalLog(setup); });
  QuitSetup(setup, &bg, kExitSuccess);
}

}  // namespace driver
