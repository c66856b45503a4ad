// Runs a Windows program to its end the way a person at the screen would: every message box
// it shows is read (title and text), written to standard output, and answered (with the next
// scripted answer, else its default button); every dialog of the installer that waits for
// its user gets Enter (its default button), and its caption and the button are written too.
// Prints the program's exit code last and exits with it.
//
// Usage: dialog_driver [--setup-lst FILE] [--create FILE]... [--answer ID]... -- PROGRAM [ARGS...]
//        dialog_driver [options] --command-line LINE   (the program's whole command line, as is)
//   --setup-lst FILE  copy FILE to the Windows directory as SETUP.LST first
//   --create FILE     create FILE (empty) first, with its directory
//   --copy FROM=TO    copy the file FROM to TO first, making TO's directory
//   --answer ID       answer the next box with this button id (1 OK, 2 Cancel, 4 Retry, 6 Yes...)
//   --observe yes     press nothing: the program answers its own boxes (an unattended run)
//   --yes-to-all yes  answer every box that asks (has a Yes button) with Yes
//   --print-file FILE once the program and every program it started have ended, print FILE
//                     (such as the install log)
//   --print-log FILE  print the temporary install log FILE, or, once a finished installation
//                     has moved it, the logs its uninstall entries name (or the placed logs
//                     written during the run)

#include <windows.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "installer/platform/registry_value.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"
#include "installer/registry/registry_text.h"
#include "removal/removal_command_line.h"

namespace {

// A message box, or a dialog of the installer's forms that waits for its user: a form that
// can be used and has a default button (the background and the status window have none).
struct Search {
  DWORD process_id;
  HWND found;
  HWND default_button;  // of a form; null for a message box
};

HWND UsableDefaultButton(HWND window) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char class_name[16] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    if (lstrcmpiA(class_name, "Button") == 0 &&
        (GetWindowLongA(child, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON && IsWindowVisible(child) &&
        IsWindowEnabled(child))
      return child;
  }
  return nullptr;
}

BOOL CALLBACK FindDialogOfProcess(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process_id || !IsWindowVisible(window)) return TRUE;
  char class_name[64] = {};
  GetClassNameA(window, class_name, sizeof class_name);
  if (std::string(class_name) == "#32770") {
    search->found = window;
    return FALSE;
  }
  if (std::string(class_name) == "InstallerForm" && IsWindowEnabled(window)) {
    if (HWND button = UsableDefaultButton(window)) {
      search->found = window;
      search->default_button = button;
      return FALSE;
    }
  }
  return TRUE;
}

std::string WindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The message text of a message box is its static control with id 0xFFFF.
std::string MessageText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? WindowText(text) : "";
}

// What a person sees of a window: its title, and the text and state of each of its controls.
std::string WindowContent(HWND window) {
  std::string content = WindowText(window);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    content += "\n" + WindowText(child) + (IsWindowVisible(child) ? " shown" : " hidden") +
               (IsWindowEnabled(child) ? " enabled" : " disabled");
  return content;
}

// A window is read and answered once it has settled: it shows the same twice, 50 ms apart
// (two seconds at most, and not after it has gone).
void WaitUntilSettled(HWND window) {
  std::string before = WindowContent(window);
  for (int wait = 0; wait < 40 && IsWindow(window); ++wait) {
    Sleep(50);
    std::string now = WindowContent(window);
    if (now == before) return;
    before = std::move(now);
  }
}

std::string OneLine(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') continue;
    else out += c;
  }
  return out;
}

// The button a person pressing Enter would press: the one drawn as the default.
int DefaultButtonOf(HWND box) {
  HWND button = UsableDefaultButton(box);
  return button ? GetDlgCtrlID(button) : IDOK;
}

bool CopyToWindowsDirectory(const std::string& file) {
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, sizeof windows);
  std::string target = std::string(windows) + "\\SETUP.LST";
  return CopyFileA(file.c_str(), target.c_str(), FALSE) != FALSE;
}

bool CreateEmptyFile(const std::string& path) {
  for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// Waits, a minute at most, until no program of the job runs any more.
void WaitForTheRestOfTheJob(HANDLE job) {
  if (!job) return;
  for (int wait = 0; wait < 600; ++wait) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info,
                                   nullptr) ||
        info.ActiveProcesses == 0)
      break;
    Sleep(100);
  }
  CloseHandle(job);
}

void PrintFile(const std::string& path) {
  std::printf("--- %s\n", path.c_str());
  std::string bytes;
  if (DWORD error = platform::ReadWholeFile(path, bytes)) {
    std::printf("(cannot be opened: error %lu)\n", error);
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::printf(bytes.empty() || bytes.back() == '\n' ? "---\n" : "\n---\n");
}

// The logs that the uninstall entries' command lines name ("... -n <log> "), entry by entry.
std::vector<std::string> RegisteredLogs() {
  std::vector<std::string> logs;
  platform::UniqueRegKey uninstall;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, registry::kUninstallKey, uninstall.put()) != ERROR_SUCCESS)
    return logs;
  char name[MAX_PATH];
  for (DWORD index = 0; RegEnumKeyA(uninstall.get(), index, name, sizeof name) == ERROR_SUCCESS;
       ++index) {
    platform::UniqueRegKey entry;
    std::string line;
    if (RegOpenKeyA(uninstall.get(), name, entry.put()) != ERROR_SUCCESS ||
        platform::QueryRegistryString(entry.get(), "UninstallString", line) != ERROR_SUCCESS)
      continue;
    // Read as the removal program reads its command line.
    std::optional<removal::RemovalOptions> options =
        removal::ParseRemovalArguments(removal::ArgumentsOf(line));
    if (options) logs.push_back(options->log_path);
  }
  return logs;
}

// Placed logs written since the run began, in the directories below C:\ (a placed log that
// no uninstall entry names: without the new shell its Remove icon names it).
void FindPlacedLogs(const std::string& directory, int depth, const FILETIME& since,
                    std::vector<std::string>& logs) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((directory + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (depth > 0 && lstrcmpiA(name.c_str(), "windows") != 0)
        FindPlacedLogs(directory + name + "\\", depth - 1, since, logs);
    } else if (name.size() == 10 && CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE,
                                                   name.c_str(), 7, "UNINST.", 7) == CSTR_EQUAL &&
               CompareFileTime(&found.ftLastWriteTime, &since) >= 0) {
      logs.push_back(directory + name);
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

void PrintLog(const std::string& temporary_log, const FILETIME& run_began) {
  if (GetFileAttributesA(temporary_log.c_str()) != INVALID_FILE_ATTRIBUTES) {
    PrintFile(temporary_log);
    return;
  }
  std::vector<std::string> logs = RegisteredLogs();
  if (logs.empty()) FindPlacedLogs("C:\\", 3, run_began, logs);
  if (logs.empty()) PrintFile(temporary_log);  // says that it cannot be opened
  for (const std::string& log : logs) PrintFile(log);
}

std::string Quoted(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  return "\"" + argument + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  std::deque<int> answers;
  std::vector<std::string> files_to_print;
  std::string log_to_print;
  FILETIME run_began;
  GetSystemTimeAsFileTime(&run_began);
  bool observe = false;
  bool yes_to_all = false;
  std::string command_line;
  int i = 1;
  for (; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--") break;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "dialog_driver: %s needs a value\n", option.c_str());
      return 2;
    }
    std::string value = argv[++i];
    if (option == "--setup-lst") {
      if (!CopyToWindowsDirectory(value)) {
        std::fprintf(stderr, "dialog_driver: cannot copy %s to the Windows directory\n", value.c_str());
        return 2;
      }
    } else if (option == "--create") {
      if (!CreateEmptyFile(value)) {
        std::fprintf(stderr, "dialog_driver: cannot create %s\n", value.c_str());
        return 2;
      }
    } else if (option == "--copy") {
      std::size_t equals = value.find('=');
      if (equals == std::string::npos || !CreateEmptyFile(value.substr(equals + 1)) ||
          !CopyFileA(value.substr(0, equals).c_str(), value.substr(equals + 1).c_str(), FALSE)) {
        std::fprintf(stderr, "dialog_driver: cannot copy %s\n", value.c_str());
        return 2;
      }
    } else if (option == "--observe") {
      observe = value == "yes";
    } else if (option == "--command-line") {
      command_line = value;
    } else if (option == "--yes-to-all") {
      yes_to_all = value == "yes";
    } else if (option == "--print-file") {
      files_to_print.push_back(value);
    } else if (option == "--print-log") {
      log_to_print = value;
    } else if (option == "--answer") {
      answers.push_back(std::atoi(value.c_str()));
    } else {
      std::fprintf(stderr, "dialog_driver: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (command_line.empty()) {
    if (i + 1 >= argc) {
      std::fprintf(stderr, "usage: dialog_driver [options] -- PROGRAM [ARGS...]\n");
      return 2;
    }
    // The program's own arguments are passed as given after its name, without quoting them
    // again, so that a test can hand it exactly the command line it wants to check.
    command_line = Quoted(argv[i + 1]);
    for (int a = i + 2; a < argc; ++a) command_line += std::string(" ") + argv[a];
  }
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');

  // The program runs in a job, so that the programs it starts (the removal program, which
  // outlives the installer) are waited for before the files are printed.
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process)) {
    std::fprintf(stderr, "dialog_driver: cannot start %s (error %lu)\n", command_line.c_str(), GetLastError());
    return 2;
  }
  if (job) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  const DWORD kTimeoutMs = 120000;
  DWORD started = GetTickCount();
  while (WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
    if (GetTickCount() - started > kTimeoutMs) {
      std::printf("dialog_driver: the program did not end in time; killed\n");
      TerminateProcess(process.hProcess, 99);
      break;
    }
    Search search{process.dwProcessId, nullptr, nullptr};
    if (observe) continue;
    EnumWindows(FindDialogOfProcess, reinterpret_cast<LPARAM>(&search));
    if (!search.found) continue;
    WaitUntilSettled(search.found);
    if (search.default_button) {
      // A person at a dialog presses Enter: its default button.
      std::printf("form: [%s] -> %s\n", OneLine(WindowText(search.found)).c_str(),
                  WindowText(search.default_button).c_str());
      std::fflush(stdout);
      PostMessageA(search.default_button, BM_CLICK, 0, 0);
    } else {
      int button = answers.empty() ? DefaultButtonOf(search.found) : answers.front();
      if (!answers.empty()) answers.pop_front();
      if (yes_to_all && GetDlgItem(search.found, IDYES)) button = IDYES;
      std::printf("box: [%s] %s -> %d\n", OneLine(WindowText(search.found)).c_str(),
                  OneLine(MessageText(search.found)).c_str(), button);
      std::fflush(stdout);
      PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }
    // The next box is looked for once this one has gone (a new box may reuse its handle).
    for (int wait = 0; wait < 100 && IsWindow(search.found) && IsWindowVisible(search.found); ++wait)
      Sleep(50);
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  WaitForTheRestOfTheJob(job);
  if (!log_to_print.empty()) PrintLog(log_to_print, run_began);
  for (const std::string& file : files_to_print) PrintFile(file);
  std::printf("exit code: %lu\n", exit_code);
  return static_cast<int>(exit_code);
}
