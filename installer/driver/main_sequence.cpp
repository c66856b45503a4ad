/*
 * Carries out the whole installation as a chain of steps, each a small function handed to RunStep,
 * which catches its failure and offers to run it again. The steps share one Setup object, and
 * later ones depend on what earlier ones stored there: the directories lead to SETUP.LST, that
 * gives the title and the destination, and those serve the dialogs and the copying. The steps from
 * the options dialog to the disk-space review form a loop, so choices can be changed before
 * anything is copied. After it come copying, registration, groups and icons, settings and the
 * removal log.
 */
#include "installer/driver/main_sequence.h"

#include <windows.h>

#include <exception>

#include "installer/diskspace/disk_space.h"
#include "installer/driver/background_form.h"
#include "installer/driver/quit_setup.h"
#include "installer/driver/sequence_text.h"
#include "installer/driver/setup.h"
#include "installer/driver/start_up.h"
#include "installer/fileinstall/copy_dialog.h"
#include "installer/fileinstall/directories.h"
#include "installer/fileinstall/file_install.h"
#include "installer/groups/groups.h"
#include "installer/installlog/removal_handoff.h"
#include "installer/messages/dialogs.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/product/product.h"
#include "installer/registration/registration.h"
#include "installer/registry/registry.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"
#include "installer/setupinfo/destination_macros.h"
#include "installer/setupinfo/ini_file.h"
#include "installer/text/path_files.h"
#include "installer/text/path_text.h"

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
  // Ends only when the step returns, an exception gets out or QuitSetup ends the process. Nothing
  // done before a failure is undone here, so a step's body has to stand being started again from
  // the top.
  for (;;) {
    std::string description;
    try {
      return step();
    } catch (const std::exception& failure) {
      description = failure.what();
    }
    // The box stands outside the try block: if showing it fails, the exception leaves RunStep
    // instead of being caught and retried.
    int answer =
        session::ShowLoggedMessage(setup.session,
                                   description + setup.session.two_line_feeds +
                                       session::LoadMessage(session::kUnexpectedError),
                                   MB_RETRYCANCEL | MB_ICONEXCLAMATION, setup.session.setup_title);
    if (answer != IDRETRY) QuitSetup(setup, &background, session::kExitAbort);
  }
}

// Needs setup_info_path, so it works only after the step that puts SETUP.LST there.
std::string ReadSetupValue(Setup& setup, const char* key) {
  return setupinfo::ReadIniValue(setup.setup_info.setup_info_path, setupinfo::kSetupSection, key);
}

// The sections to install, in their fixed order, as the component options say.
std::vector<std::string> ChosenSections(const Setup& setup) {
  // Both the space calculation and the copying use this list, so what is measured is also what is
  // installed. With just check_full and check_personal set it holds kFilesSection, kFullSection
  // and kPersonalSection, in that order.
  std::vector<std::string> sections{setupinfo::kFilesSection};
  if (setup.product.check_full) sections.push_back(setupinfo::kFullSection);
  if (setup.product.check_personal) sections.push_back(setupinfo::kPersonalSection);
  if (setup.product.check_rivuvur) sections.push_back(setupinfo::kRivuVurSection);
  return sections;
}

void AskForProgramGroup(Setup& setup) {
  // The buffer gets its full length first because ProgManDDE writes the group list into it, which
  // SplitGroupList then takes apart.
  std::string buffer(platform::kProgManDDEBufferSize, ' ');
  setup.helper.ProgManDDE(2, buffer, 0);
  groups::ShowProgramGroupDialog(setup.session, setup.driver.program_group_name,
                                 SplitGroupList(buffer));
}

void MakeRemoteAutomationGroup(Setup& setup, BackgroundForm& background) {
  const fileinstall::FileInstallState& installed = setup.files;
  // An empty path means that there is no icon to make for that program; with both empty no group
  // is made either.
  if (installed.automation_manager_path.empty() && installed.connection_manager_path.empty())
    return;
  groups::CreateProgramGroup(setup.session, setup.groups, &background,
                             session::LoadMessage(kAutomationGroupName), "RemAuto.GRP");
  if (!installed.connection_manager_path.empty())
    groups::CreateProgramIcon(setup.session, setup.groups, &background,
                              installed.connection_manager_path, "",
                              session::LoadMessage(kConnectionManagerTitle));
  if (!installed.automation_manager_path.empty())
    groups::CreateProgramIcon(setup.session, setup.groups, &background,
                              installed.automation_manager_path, "",
                              session::LoadMessage(kAutomationManagerTitle));
}

void MakeApplicationGroup(Setup& setup, BackgroundForm& background) {
  const std::string& name = setup.driver.program_group_name;
  std::string group_file =
      GroupFileName(setup.setup_info.application_exe.empty() ? setup.session.application_title
                                                             : setup.setup_info.application_exe);
  if (!setup.product.check_full && !setup.product.check_personal) return;
  // Without administrator rights the group is made with its own group file; with them
  // CreateCommonGroup is used, which takes no file name.
  if (setup.helper.RunningAsAdministrator() == 0) {
    groups::CreateProgramGroup(setup.session, setup.groups, &background, name, group_file);
  } else {
    groups::CreateCommonGroup(setup.session, setup.groups, setup.helper, name);
  }
  // Reached only when a group call has returned; the early return above or a failure leaves it
  // false, and PlaceRemovalLog is given this value.
  setup.driver.group_made = true;
}

}  // namespace

void RunMainSequence(Setup& setup, BackgroundForm& bg) {
  DriverState& state = setup.driver;
  session::Session& session = setup.session;
  setupinfo::SetupInfoState& setup_info = setup.setup_info;
  // Runs the body at once, and the bodies capture by reference, so each step sees the values the
  // earlier ones stored.
  auto step = [&](auto&& body) { return RunStep(setup, bg, body); };

  // Comes first because RunStep builds its failure text with two_line_feeds.
  step([&] {
    session.line_feed = "\n";
    session.two_line_feeds = "\n\n";
  });
  step([&] { session::LoadMessageTitle(session); });
  step([&] {
    setup_info.windows_directory = WindowsDirectoryPath();
    setup_info.system_directory = SystemDirectoryPath();
    // A system directory inside the Windows directory, such as C:\WINNT\SYSTEM32 in C:\WINNT, is
    // kept without a test. One that lies elsewhere is kept only if it can be written to; otherwise
    // the Windows directory takes its place.
    if (!text::ContainsIgnoringCase(setup_info.system_directory, setup_info.windows_directory) &&
        !IsDirectoryWritable(setup_info.system_directory))
      setup_info.system_directory = setup_info.windows_directory;
  });
  step([&] {
    ParseCommandLine(setup, ProcessArguments());
    text::AddPathSeparator(setup_info.source_directory);
  });
  // The file name is appended directly, so windows_directory must already end in a separator.
  step([&] { setup_info.setup_info_path = setup_info.windows_directory + "SETUP.LST"; });
  step([&] {
    session.application_title = ReadSetupValue(setup, setupinfo::kTitleKey);
    if (session.application_title.empty()) {
      session::ShowLoggedMessage(session, session::LoadMessage(session::kSetupListCorrupt),
                                 MB_OK | MB_ICONSTOP, session.message_title);
      // The following step normally sets setup_title, but the run ends here, so it is filled in
      // before QuitSetup, with an empty text for |1.
      session.setup_title =
          session::LoadMessage(session::kSetupTitle, {{"|1", session.application_title}});
      QuitSetup(setup, &bg, session::kExitFailure);
    }
  });
  step([&] {
    session.setup_title =
        session::LoadMessage(session::kSetupTitle, {{"|1", session.application_title}});
  });
  step([&] { bg.ShowBackground(); });
  step([&] {
    if (setup.helper.OSVersion() == 0) {
      forms::ShowMessageBox("This software runs only under Windows NT 3.51 or later",
                            session.application_title, MB_OK | MB_ICONSTOP);
      QuitSetup(setup, &bg, session::kExitFailure);
    }
  });
  step([&] { bg.ShowWelcomeDialog(); });
  step([&] { setup_info.application_exe = ReadSetupValue(setup, setupinfo::kAppExeKey); });
  step([&] {
    setup_info.destination_directory = setupinfo::ResolveDestinationMacro(
        session, setup_info, setup.registry, ReadSetupValue(setup, setupinfo::kDefaultDirKey));
    // Repeats while there is no directory or the path names an existing file. A path dialog that
    // is cancelled leaves destination_directory as it was, so the question comes back; Cancel in
    // the question itself ends the run.
    while (setup_info.destination_directory.empty() ||
           text::IsExistingFile(setup_info.destination_directory)) {
      int answer =
          session::ShowLoggedMessage(session, session::LoadMessage(session::kNoDefaultDirectory),
                                     MB_OKCANCEL | MB_ICONQUESTION, session.message_title);
      if (answer == IDCANCEL) QuitSetup(setup, &bg, session::kExitFailure);
      bg.AskForDirectory("D");
    }
    text::AddPathSeparator(setup_info.destination_directory);
  });

  // Steps 13 to 17 repeat until the disk-space review lets the installation go on.
  for (;;) {
    step([&] {
      product::LoadDocumentDirectory(session, setup_info, setup.registry, state.document_directory);
    });
    // Set anew on each pass, so a name chosen before a turned-down review does not stay.
    step([&] { state.program_group_name = kProposedGroupName; });
    step([&] {
      product::RunOptionsDialog(session, setup.product, setup_info.destination_directory,
                                state.document_directory,
                                [&bg](const std::string& mode) { bg.AskForDirectory(mode); });
    });
    step([&] {
      if (setup.product.check_full || setup.product.check_personal) AskForProgramGroup(setup);
    });
    bool go_on = step([&] {
      // The needs are added up section by section, so the tables are emptied at the start; without
      // that a retry or a second pass would count the sections twice.
      diskspace::ResetDiskSpaceTables(session, setup.disk);
      session::SetBusyPointer(session, forms::kHourglassPointer);
      messages::ShowStatusMessage(session, setup.status_window,
                                  session::LoadMessage(kCheckingDiskSpace));
      for (const std::string& section : ChosenSections(setup))
        diskspace::AddSectionSpaceNeeds(session, setup.disk, setup_info, setup.registry, section);
      // The message and the hourglass go before the review, which may put up a dialog.
      messages::HideStatusMessage(setup.status_window);
      session::SetBusyPointer(session, forms::kDefaultPointer);
      return diskspace::ReviewDiskSpace(session, setup.disk);
    });
    if (go_on) break;
  }

  step([&] {
    session::SetBusyPointer(session, forms::kHourglassPointer);
    fileinstall::ShowCopyDialog(session, setup.copy_dialog);
    fileinstall::UpdateProgressBar(session, 0, true);
  });
  step([&] { setup.files.current_source_disk = 1; });
  // Logging is switched on before the destination directory is made, so that the log can take in
  // that first change too.
  step([&] { session::EnableInstallLog(session, setup.log.temporary_log_path); });
  step([&] { fileinstall::EnsureDirectoryPath(session, setup_info.destination_directory, false); });
  // Each section is a step of its own: Retry after a failure installs that section again, not
  // the sections already done, whose shared counts and registrations would be taken twice.
  for (const std::string& section : ChosenSections(setup))
    step([&] {
      fileinstall::InstallFileSection(session, setup.files, setup_info, setup.disk, setup.registry,
                                      setup.registration, section);
    });
  step([&] {
    fileinstall::UpdateProgressBar(session, 1, true);
    fileinstall::HideCopyDialog(session);
    session::SetBusyPointer(session, forms::kDefaultPointer);
  });
  step([&] {
    messages::ShowStatusMessage(session, setup.status_window,
                                session::LoadMessage(kUpdatingSystem));
  });
  // Built only now because the destination directory could change until the loop above ended.
  const product::SettingsPlaces settings_places{
      setup_info.source_directory, setup_info.destination_directory, setup_info.windows_directory};
  step([&] {
    product::InstallAutomakerSettings(session, setup.helper.OSVersion(), settings_places);
  });
  // Waits until all chosen sections are installed, so the files to register are in place.
  step([&] { registration::RegisterDeferredFiles(session, setup.registration, setup_info); });
  step([&] {
    messages::ShowStatusMessage(session, setup.status_window, session::LoadMessage(kCreatingIcons));
  });
  step([&] { MakeRemoteAutomationGroup(setup, bg); });
  step([&] {
    setup.groups.current_program_group.clear();
    messages::ShowStatusMessage(session, setup.status_window, session::LoadMessage(kCreatingIcons));
  });
  step([&] { MakeApplicationGroup(setup, bg); });
  step([&] {
    product::CreateProductIcons(session, setup.product, setup.groups, setup.helper, &bg,
                                {setup_info.destination_directory,
                                 setup.files.application_directory, setup_info.application_exe});
  });
  step([&] {
    product::SaveProductSettings(session, setup.product, settings_places, state.document_directory);
  });
  step([&] {
    if (!setup_info.application_exe.empty())
      registry::RegisterAppPath(session, setup.registry, setup_info.application_exe,
                                setup.files.application_directory,
                                ReadSetupValue(setup, setupinfo::kAppPathKey));
  });
  step([&] {
    messages::HideStatusMessage(setup.status_window);
    groups::ActivateProgramManager(session);
  });
  step([&] {
    // An action still open here was begun without being committed or aborted. The run then ends as
    // failed, before PlaceRemovalLog is reached.
    if (session::IsWithinLogAction()) {
      session::ShowLoggedMessage(session, session::LoadMessage(session::kMissingCommitOrAbort),
                                 MB_OK | MB_ICONEXCLAMATION, session.setup_title);
      QuitSetup(setup, &bg, session::kExitFailure);
    }
  });
  step([&] {
    installlog::PlaceRemovalLog(session, setup.log, setup.registry,
                                setup_info.destination_directory, {setup.groups, state.group_made});
  });
  QuitSetup(setup, &bg, session::kExitSuccess);
}

}  // namespace driver
