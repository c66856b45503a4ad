// setup.exe, the first stage of setup, in the root of the first source disk. It prepares the
// machine for the installer and starts it: SETUP.LST into the Windows directory, a staging
// folder in the temporary directory that only administrators, the system and this user may
// open, holding the temporary install log and the installer with its helper library (so that
// the disk can be changed while the installer runs, and the normal library search finds the
// library beside the installer), the application-removal program into the Windows directory
// (unless a copy there is as new). Then it starts instmain.exe with the source directory, the
// log and the removal program, waits for it and ends with its exit code. What it staged (the
// SETUP.LST copy, the installer's copies and the staging folder once it is empty) is removed
// again afterwards; the removal program and the log stay for the installer's use.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "firststage/first_stage.h"
#include "firststage/private_folder.h"
#include "firststage/setup_texts.h"
#include "installer/launch/command_line.h"
#include "installer/launch/staging_folder.h"
#include "installer/launch/unattended_variables.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"
#include "installer/text/path_text.h"

namespace firststage {
namespace {

// setup.exe's own ends; 3 to 7 are the installer's, handed on.
enum ExitCode {
  kExitNotWindowsNT = 10,
  kExitBadCommandLine = 11,
  kExitMissingOnDisk = 12,
  kExitCannotCopy = 13,
  kExitCannotCreateLog = 14,
  kExitCannotStartInstaller = 15,
};

constexpr char kSetupInformationFile[] = "SETUP.LST";
constexpr char kInstaller[] = "instmain.exe";
constexpr char kHelperLibrary[] = "insthelp.dll";
constexpr char kRemovalProgram[] = "instremove.exe";
// The temporary install log, in the staging folder; the installer keeps the copies of what it
// replaces beside it, in "INSTLOG.000.BAK".
constexpr char kLogName[] = "INSTLOG.000";
constexpr char kSavedSetupListName[] = "SETUPLST.";
constexpr int kNameNumbers = 1000;
// How long an unattended run shows its own failure before it answers the box itself.
constexpr UINT kUnattendedBoxMilliseconds = 1000;

struct Failure {
  int exit_code;
  std::string text;
};

std::string Text(unsigned id) {
  char buffer[1024];
  int length = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string Filled(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [placeholder, value] : values) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
      text.replace(at, placeholder.size(), value);
  }
  return text;
}

[[noreturn]] void Fail(int exit_code, unsigned id,
                       const std::vector<std::pair<std::string, std::string>>& values) {
  throw Failure{exit_code, Filled(Text(id), values)};
}

std::string LastErrorText() { return platform::SystemErrorText(GetLastError()); }

BOOL CALLBACK PressOkOfBox(HWND window, LPARAM) {
  char class_name[16] = {};
  GetClassNameA(window, class_name, sizeof class_name);
  if (lstrcmpA(class_name, "#32770") == 0) PostMessageA(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

void CALLBACK AnswerUnattendedBox(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), PressOkOfBox, 0);
}

// A failure is always shown; nobody waits at an unattended run, so there the box goes away by
// itself after a moment (the thread timer fires inside the box's own message loop).
void ShowFailure(const std::string& text, bool unattended) {
  UINT_PTR timer = unattended ? SetTimer(nullptr, 0, kUnattendedBoxMilliseconds, AnswerUnattendedBox) : 0;
  MessageBoxA(nullptr, text.c_str(), Text(kTitleText).c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
  if (timer) KillTimer(nullptr, timer);
}

bool IsWindowsNT() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

bool IsFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The directory setup.exe was started from: the root of the first source disk.
std::string SourceDirectory() {
  std::string path(MAX_PATH, '\0');
  DWORD length = GetModuleFileNameA(nullptr, path.data(), MAX_PATH);
  path.resize(length < MAX_PATH ? length : 0);
  return path.substr(0, path.find_last_of('\\') + 1);
}

std::string WindowsDirectory() {
  char buffer[MAX_PATH + 1] = {};
  UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer)
    Fail(kExitCannotCopy, kNoWindowsDirectoryText, {{"|1", LastErrorText()}});
  std::string directory = buffer;
  text::AddPathSeparator(directory);
  return directory;
}

std::string TemporaryDirectory() {
  char buffer[MAX_PATH + 1] = {};
  DWORD length = GetTempPathA(sizeof buffer, buffer);
  std::string directory = length > 0 && length < sizeof buffer ? buffer : "";
  text::AddPathSeparator(directory);
  return directory;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  // The directory entry rather than GetFileAttributesEx, which Windows NT 3.51 lacks.
  WIN32_FIND_DATAA data{};
  if (!platform::UniqueFind(FindFirstFileA(path.c_str(), &data))) return std::nullopt;
  FileStamp stamp;
  stamp.written = (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                  data.ftLastWriteTime.dwLowDateTime;
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  std::vector<char> info(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_size = 0;
  if (size > 0 && GetFileVersionInfoA(path.c_str(), handle, size, info.data()) &&
      VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixed_size) &&
      fixed_size >= sizeof(VS_FIXEDFILEINFO))
    stamp.version = (std::uint64_t{fixed->dwFileVersionMS} << 32) | fixed->dwFileVersionLS;
  return stamp;
}

void CopyOrFail(const std::string& from, const std::string& to) {
  if (!CopyFileA(from.c_str(), to.c_str(), FALSE))
    Fail(kExitCannotCopy, kCannotCopyText, {{"|1", from}, {"|2", to}, {"|3", LastErrorText()}});
}

// Files and directories made for this run only, removed again when setup ends (a directory
// only when it is empty by then); files that were moved aside for the run are put back then.
class Staged {
 public:
  Staged() = default;
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;
  ~Staged() {
    for (auto it = paths_.rbegin(); it != paths_.rend(); ++it) {
      SetFileAttributesA(it->c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileA(it->c_str())) RemoveDirectoryA(it->c_str());
    }
    for (const auto& [saved, original] : moved_aside_)
      MoveFileExA(saved.c_str(), original.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  void Add(const std::string& path) { paths_.push_back(path); }
  // The path stays: it is the installer's from now on.
  void Keep(const std::string& path) { std::erase(paths_, path); }
  void MovedAside(const std::string& saved, const std::string& original) {
    moved_aside_.emplace_back(saved, original);
  }

 private:
  std::vector<std::string> paths_;
  std::vector<std::pair<std::string, std::string>> moved_aside_;
};

// Makes the first free numbered name in the directory; make(path) answers false (with the
// error) when the name is taken.
template <typename Make>
std::string MakeNumbered(const std::string& directory, const char* stem, Make make) {
  for (int number = 0; number < kNameNumbers; ++number) {
    char suffix[8];
    wsprintfA(suffix, "%03d", number);
    std::string path = directory + stem + suffix;
    if (make(path)) return path;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return "";
  }
  SetLastError(ERROR_FILE_EXISTS);
  return "";
}

// The temporary install log, made new in the staging folder, with its header: three comment
// lines for a person who finds it (the installer writes its records after them). A failure
// names the temporary directory, which is what a person can make room in.
std::string CreateTemporaryLog(const std::string& staging, const std::string& temporary_directory) {
  const std::string path = staging + "\\" + kLogName;
  platform::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    Fail(kExitCannotCreateLog, kCannotCreateLogText, {{"|1", temporary_directory}, {"|2", LastErrorText()}});
  std::string header;
  for (unsigned id = kLogHeaderFirst; id <= kLogHeaderLast; ++id) header += "; " + Text(id) + "\r\n";
  DWORD written = 0;
  if (!WriteFile(file.get(), header.data(), static_cast<DWORD>(header.size()), &written, nullptr) ||
      written != header.size() || !FlushFileBuffers(file.get())) {
    std::string error = LastErrorText();
    file.reset();
    DeleteFileA(path.c_str());
    Fail(kExitCannotCreateLog, kCannotCreateLogText, {{"|1", temporary_directory}, {"|2", error}});
  }
  return path;
}

class FirstStage {
 public:
  explicit FirstStage(FirstStageOptions options) : options_(std::move(options)) {}

  int Run() {
    const std::string source = SourceDirectory();
    // Everything the disk must hold is checked before anything on the machine changes.
    for (const auto& [name, what] : {std::pair{kSetupInformationFile, kSetupInformationFileName},
                                     std::pair{kInstaller, kInstallerName},
                                     std::pair{kHelperLibrary, kHelperLibraryName},
                                     std::pair{kRemovalProgram, kRemovalProgramName}}) {
      if (!IsFile(source + name))
        Fail(kExitMissingOnDisk, kMissingOnDiskText, {{"|1", source + name}, {"|2", Text(what)}});
    }
    if (options_.mode == FirstStageOptions::Mode::kReplay && !IsFile(options_.response_file))
      Fail(kExitBadCommandLine, kMissingResponseFileText, {{"|1", options_.response_file}});

    const std::string windows = WindowsDirectory();
    const std::string setup_list = windows + kSetupInformationFile;
    // A SETUP.LST that is there already (another product's setup left it) is moved aside in
    // the same directory and comes back when this setup ends.
    if (IsFile(setup_list)) {
      std::string saved = MakeNumbered(windows, kSavedSetupListName, [&](const std::string& name) {
        return MoveFileA(setup_list.c_str(), name.c_str()) != FALSE;
      });
      if (saved.empty())
        Fail(kExitCannotCopy, kCannotCopyText,
             {{"|1", setup_list}, {"|2", windows}, {"|3", LastErrorText()}});
      staged_.MovedAside(saved, setup_list);
    }
    CopyOrFail(source + kSetupInformationFile, setup_list);
    staged_.Add(setup_list);

    // The temporary directory is often C:\TEMP, which every user may write to; what is staged
    // goes into a private folder of this run, since an administrator's installer runs it and
    // its rollback trusts the log and the backups. On a FAT drive, which keeps no access rights,
    // that folder is as open as the temporary directory: accepted, there is nothing better.
    const std::string temporary = TemporaryDirectory();
    const std::string staging =
        MakeNumbered(temporary, launch::kStagingFolderStem, CreatePrivateFolder);
    if (staging.empty())
      Fail(kExitCannotStartInstaller, kCannotStageText, {{"|1", temporary}, {"|2", LastErrorText()}});
    staged_.Add(staging);
    const std::string log = CreateTemporaryLog(staging, temporary);
    staged_.Add(log);
    const std::string installer = staging + "\\" + kInstaller;
    for (const char* name : {kInstaller, kHelperLibrary}) {
      if (!CopyFileA((source + name).c_str(), (staging + "\\" + name).c_str(), FALSE))
        Fail(kExitCannotStartInstaller, kCannotStageText, {{"|1", staging}, {"|2", LastErrorText()}});
      staged_.Add(staging + "\\" + name);
    }

    // The removal program stays for every installation: it is replaced by a newer one last,
    // once nothing else can stop this setup before the installer has it.
    const std::string removal = windows + kRemovalProgram;
    std::optional<FileStamp> on_disk = StampOf(source + kRemovalProgram);
    if (on_disk && IsReplacedBy(StampOf(removal), *on_disk)) {
      SetFileAttributesA(removal.c_str(), FILE_ATTRIBUTE_NORMAL);
      CopyOrFail(source + kRemovalProgram, removal);
    }

    SetUnattendedVariables();
    std::string command_line = InstallerCommandLine(installer, source, log, removal);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(installer.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        staging.c_str(), &startup, &started))
      Fail(kExitCannotStartInstaller, kCannotStartText, {{"|1", installer}, {"|2", LastErrorText()}});
    platform::UniqueKernelHandle process(started.hProcess);
    platform::UniqueKernelHandle thread(started.hThread);
    // From here on the log is the installer's: it places it, or hands it to the removal program,
    // which then removes the staging folder that this setup leaves behind for the log's sake.
    staged_.Keep(log);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD exit_code = 0;
    if (!GetExitCodeProcess(process.get(), &exit_code))
      Fail(kExitCannotStartInstaller, kCannotStartText, {{"|1", installer}, {"|2", LastErrorText()}});
    return static_cast<int>(exit_code);
  }

 private:
  // The installer reads them from its environment, which it inherits from this process.
  void SetUnattendedVariables() const {
    using Mode = FirstStageOptions::Mode;
    if (options_.mode == Mode::kAttended) return;
    bool replay = options_.mode == Mode::kReplay;
    SetEnvironmentVariableA(launch::kResponseVariable,
                            replay ? options_.response_file.c_str() : nullptr);
    SetEnvironmentVariableA(launch::kRecordVariable,
                            replay ? nullptr : options_.response_file.c_str());
    SetEnvironmentVariableA(launch::kTranscriptVariable, options_.transcript_file.empty()
                                                             ? nullptr
                                                             : options_.transcript_file.c_str());
  }

  FirstStageOptions options_;
  Staged staged_;
};

int RunFirstStage() {
  std::string arguments = launch::SkipProgramName(GetCommandLineA());
  std::optional<FirstStageOptions> options = ParseFirstStageOptions(arguments);
  // Asked for an unattended run, even when the line is wrong: nobody would close the box.
  bool unattended = AsksForUnattendedRun(arguments);
  try {
    if (!IsWindowsNT()) Fail(kExitNotWindowsNT, kNotWindowsNTText, {});
    if (!options) Fail(kExitBadCommandLine, kUsageText, {{"|1", arguments}});
    unattended = options->mode == FirstStageOptions::Mode::kReplay;
    using platform::toolkit::FullPathOrSame;
    if (!options->response_file.empty())
      options->response_file = FullPathOrSame(options->response_file);
    if (!options->transcript_file.empty())
      options->transcript_file = FullPathOrSame(options->transcript_file);
    return FirstStage(*options).Run();
  } catch (const Failure& failure) {
    ShowFailure(failure.text, unattended);
    return failure.exit_code;
  }
}

}  // namespace
}  // namespace firststage

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    return firststage::RunFirstStage();
  } catch (const std::exception& failure) {
    MessageBoxA(nullptr, failure.what(), "Setup", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    return firststage::kExitCannotStartInstaller;
  }
}
