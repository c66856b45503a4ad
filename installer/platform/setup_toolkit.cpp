#include "installer/platform/setup_toolkit.h"

#include "installer/platform/install_log_writer.h"

namespace platform {
namespace {

SetupToolkit OwnToolkit() {
  SetupToolkit t;
  t.NewAction = [](const std::string& key, const std::string& data) {
    return ProcessInstallLog().NewAction(key, data);
  };
  t.NewActionBeforeInner = [](const std::string& key, const std::string& data) {
    return ProcessInstallLog().NewAction(key, data, BeginDurability::kWithNextAction);
  };
  t.NewActionOnAbsentFile = [](const std::string& key, const std::string& data) {
    return ProcessInstallLog().NewAction(key, data, BeginDurability::kOnDisk, FileLook::kAbsent);
  };
  t.CommitAction = [] { return ProcessInstallLog().CommitAction(); };
  t.AbortAction = [] { return ProcessInstallLog().AbortAction(); };
  t.AddActionNote = [](const std::string& text) { return ProcessInstallLog().AddActionNote(text); };
  t.LogNote = [](const std::string& text) { return ProcessInstallLog().LogNote(text); };
  t.LogWarning = [](const std::string& heading, const std::string& context,
                    const std::string& text) {
    return ProcessInstallLog().LogWarning(heading, context, text);
  };
  t.LogError = [](const std::string& heading, const std::string& context,
                  const std::string& text) {
    return ProcessInstallLog().LogError(heading, context, text);
  };
  t.EnableLogging = [](const std::string& path) { return ProcessInstallLog().Enable(path); };
  t.DisableLogging = [] { return ProcessInstallLog().Disable(); };
  t.fWithinAction = []() -> long { return ProcessInstallLog().WithinAction() ? 1 : 0; };
  t.DiscardBackups = [] { return ProcessInstallLog().DiscardBackups(); };
  t.TakeMissingBackups = [] { return ProcessInstallLog().TakeMissingBackups(); };
  t.RecordInstalled = [](std::uint32_t action_id, const std::string& key, const std::string& data) {
    return ProcessInstallLog().RecordInstalled(action_id, key, data);
  };
  t.LastActionId = [] { return ProcessInstallLog().LastActionId(); };
  t.FileFoundBeforeAction = [](const std::string& path) -> long {
    std::optional<bool> found = ProcessInstallLog().FileFoundBefore(path);
    return found ? (*found ? 1 : 0) : -1;
  };
  t.LogFailureText = [] { return ProcessInstallLog().LastFailureText(); };
  t.fCreateShellFolder = toolkit::CreateShellFolder;
  t.fCreateShellLink = toolkit::CreateShellLink;
  t.DLLSelfRegister = toolkit::SelfRegisterDll;
  t.SyncShell = toolkit::RunToCompletion;
  t.GetWinPlatform = toolkit::WinPlatform;
  t.fNTWithShell = toolkit::NTWithShell;
  t.AllocUnit = toolkit::CurrentDriveAllocationUnit;
  t.DISKSPACEFREE = toolkit::CurrentDriveFreeSpace;
  t.GetLongPathName = toolkit::LongPathName;
  t.lmemcpy = toolkit::CopyBlock;
  return t;
}

}  // namespace

SetupToolkit& Toolkit() {
  // Built once, on the first call. Every caller gets this same object, which is why an entry
  // swapped by Replaced takes effect everywhere until it is put back.
  static SetupToolkit toolkit = OwnToolkit();
  return toolkit;
}

}  // namespace platform
