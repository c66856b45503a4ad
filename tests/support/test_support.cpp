#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "installer/driver/setup.h"
#include "installer/installlog/removal_command.h"
#include "installer/installlog/removal_handoff.h"
#include "installer/platform/forms.h"
#include "installer/platform/forms_internal.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"
#include "installer/registry/registry_text.h"

namespace testing_support {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Adds a backslash only where none ends the path: "E:\" stays as it is, "E:\x" becomes "E:\x\".
std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

}  // namespace

TempDirectory::TempDirectory(const std::string& root) {
  std::string base = root;
  if (base.empty()) {
    char temp[MAX_PATH + 1] = {};
    if (!GetTempPathA(sizeof temp, temp)) throw std::runtime_error("GetTempPathA failed");
    base = temp;
  }
  base = WithBackslash(base);
  // The process id keeps test programs running at once apart, the counter the objects within one
  // program: process 1234 tries "t1234_1", then "t1234_2".
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = base + "t" + std::to_string(GetCurrentProcessId()) + "_" +
                            std::to_string(++counter);
    // Creation fails if the name exists, so a leftover directory is passed over for the next
    // number. Only a directory made here is adopted, which matters because the destructor deletes
    // everything in it.
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate + "\\";
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory under " + base);
}

// A constructor that throws gets no destructor call, so path_ is always set here.
TempDirectory::~TempDirectory() { RemoveTree(path_); }

// Works depth first, since Windows removes only empty directories. Failures are not reported: a
// file still held open stays, and so do the directories above it.
void RemoveTree(const std::string& path) {
  std::string dir = WithBackslash(path);
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((dir + "*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      // Following these two would recurse into the same directory or climb into its parent.
      if (name == "." || name == "..") continue;
      std::string full = dir + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        // DeleteFileA refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(find, &entry));
    // The search handle must be closed before the directory is removed, as an open one keeps it in
    // use.
    FindClose(find);
  }
  RemoveDirectoryA(dir.c_str());
}

// Expects an absolute path: "/tmp/a" becomes "Z:\tmp\a".
std::string WindowsPathOfUnix(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string BuildOutputPath(const std::string& relative) {
  std::string bin = EnvironmentValue("WINTEST_BIN");
  if (bin.empty()) throw std::runtime_error("WINTEST_BIN is not set: run the test through ctest");
  return WindowsPathOfUnix(bin + "/" + relative);
}

std::optional<std::string> ExtraDriveRoot(char letter) {
  if (!ExtraDriveBacking(letter)) return std::nullopt;
  return std::string(1, static_cast<char>(toupper(letter))) + ":\\";
}

// The letter may be in either case: 'e' and 'E' both read WINTEST_DRIVE_E. An unset and an empty
// variable count alike as no drive.
std::optional<std::string> ExtraDriveBacking(char letter) {
  std::string name = "WINTEST_DRIVE_";
  name += static_cast<char>(toupper(letter));
  std::string value = EnvironmentValue(name.c_str());
  if (value.empty()) return std::nullopt;
  return value;
}

std::string FullDiskSkipReason() { return EnvironmentValue("WINTEST_FULL_DISK_SKIP"); }

OwnDriveFigures::OwnDriveFigures()
    : replaced_([this](LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters) {
        char current[MAX_PATH + 1] = {};
        // A null root means the drive of the current directory, whose first letter then picks the
        // variable.
        if (!root && GetCurrentDirectoryA(sizeof current, current)) root = current;
        std::string size = root ? EnvironmentValue((std::string("WINTEST_OWN_DISK_") +
                                                    static_cast<char>(toupper(root[0]))).c_str())
                                : "";
        if (size.empty())
          return replaced_.original()(root, sectors_per_cluster, bytes_per_sector,
                                      free_clusters, total_clusters);
        // 8 sectors of 512 bytes make the 4096-byte cluster, so a size of 67108864 bytes is
        // reported as 16384 clusters, all free. A remainder below one cluster is dropped.
        constexpr DWORD kSectorsPerCluster = 8, kBytesPerSector = 512;
        *sectors_per_cluster = kSectorsPerCluster;
        *bytes_per_sector = kBytesPerSector;
        *free_clusters = *total_clusters =
            static_cast<DWORD>(std::stoull(size) / (kSectorsPerCluster * kBytesPerSector));
        return TRUE;
      }) {}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != bytes.size()) throw std::runtime_error("cannot write " + path);
}

WindowPicture CaptureWindow(HWND window) {
  RECT area;
  GetClientRect(window, &area);
  WindowPicture picture;
  picture.width = area.right;
  picture.height = area.bottom;
  forms::internal::WindowDc screen(window);
  forms::internal::UniqueDeviceContext copy(CreateCompatibleDC(screen.get()));
  platform::UniqueGdiObject bitmap(
      CreateCompatibleBitmap(screen.get(), picture.width, picture.height));
  if (!copy || !bitmap) throw std::runtime_error("cannot copy what the window shows");
  {
    forms::internal::Selected into(copy.get(), bitmap.get());
    BitBlt(copy.get(), 0, 0, picture.width, picture.height, screen.get(), 0, 0, SRCCOPY);
  }
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = picture.width;
  format.bmiHeader.biHeight = -picture.height;  // top row first
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> bits(static_cast<std::size_t>(picture.width) *
                          static_cast<std::size_t>(picture.height));
  if (GetDIBits(copy.get(), static_cast<HBITMAP>(bitmap.get()), 0,
                static_cast<UINT>(picture.height), bits.data(), &format,
                DIB_RGB_COLORS) != picture.height)
    throw std::runtime_error("cannot read what the window shows");
  for (DWORD bgr : bits)  // a DIB keeps blue in the lowest byte
    picture.pixels.push_back(RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF));
  return picture;
}

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  if (DWORD error = platform::ReadWholeFile(path, bytes))
    throw std::runtime_error("cannot open " + path + " (" + platform::WindowsErrorNumber(error) +
                             ")");
  return bytes;
}

platform::UniqueKernelHandle StartWithOutput(const std::string& command_line,
                                             const std::string& output_path, DWORD flags,
                                             HANDLE* thread) {
  // The child can write to the file only if the handle is inheritable and CreateProcessA is told
  // to inherit handles.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  platform::UniqueFile out(CreateFileA(output_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_TRUE(out) << output_path;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out.get();
  startup.hStdError = out.get();
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  // CreateProcessA takes a writable buffer, hence the copy.
  std::string line = command_line;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "cannot start " << line;
    return platform::UniqueKernelHandle();
  }
  // A caller that asks for the thread owns its handle and must close it. With CREATE_SUSPENDED it
  // must also resume it, or the program never runs.
  if (thread) {
    *thread = process.hThread;
  } else {
    CloseHandle(process.hThread);
  }
  return platform::UniqueKernelHandle(process.hProcess);
}

FinishedProgram WaitForEnd(const platform::UniqueKernelHandle& process,
                           const std::string& output_path) {
  FinishedProgram finished;
  // A program that did not start leaves exit code 999 and no output.
  if (!process) return finished;
  // A timeout fails the test but neither stops the program nor returns early; the exit code read
  // next is then STILL_ACTIVE (259).
  EXPECT_EQ(WaitForSingleObject(process.get(), 120000), WAIT_OBJECT_0);
  GetExitCodeProcess(process.get(), &finished.exit_code);
  finished.output = ReadFileBytes(output_path);
  return finished;
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void SetStartUpTexts(::Setup& setup, const std::string& application_title) {
  setup.session.line_feed = "\n";
  setup.session.two_line_feeds = "\n\n";
  setup.session.message_title = "Setup Message";
  setup.session.application_title = application_title;
  setup.session.setup_title = application_title + " Setup";
}

// ExitProcess never returns to its caller, so the replacement must not either; throwing unwinds to
// the test instead.
ProgramEndCatcher::ProgramEndCatcher()
    : replaced_([](UINT code) { throw ProgramEnded{code}; }) {}

std::optional<UINT> ExitCodeOf(const std::function<void()>& call) {
  ProgramEndCatcher end;
  try {
    call();
  } catch (const ProgramEnded& ended) {
    return ended.exit_code;
  }
  return std::nullopt;
}

// With answers {IDYES} and the default IDOK, the first box gets IDYES and each later one IDOK. The
// lambda uses the other members, so replaced_ is declared last: built after them and destroyed
// before them.
ScriptedMessageBoxes::ScriptedMessageBoxes(std::deque<int> answers, int default_answer)
    : answers_(std::move(answers)),
      default_answer_(default_answer),
      replaced_([this](HWND, LPCSTR text, LPCSTR title, UINT flags) {
        shown_.push_back({text ? text : "", title ? title : "", flags});
        if (answers_.empty()) return default_answer_;
        int answer = answers_.front();
        answers_.pop_front();
        return answer;
      }) {}

ScriptedForms::ScriptedForms(std::deque<FormPress> presses)
    : presses_(std::move(presses)), previous_(forms::CurrentStandIn()) {
  forms::SetStandIn(this);
}

ScriptedForms::~ScriptedForms() { forms::SetStandIn(previous_); }

bool ScriptedForms::ActOn(forms::Form& form) {
  if (presses_.empty() || presses_.front().form != form.name()) {
    ADD_FAILURE() << "unexpected dialog " << form.name() << " (expected "
                  << (presses_.empty() ? "none" : presses_.front().form) << ")";
    throw std::logic_error("unexpected dialog " + form.name());
  }
  FormPress press = presses_.front();
  presses_.pop_front();
  answered_.push_back(form.name());
  for (const auto& [control, value] : press.values) form.SetControlValue(control, value);
  form.Press(press.button);
  return true;
}

DialogActs::DialogActs(std::string form, std::vector<std::function<void(forms::Form&)>> acts)
    : form_(std::move(form)), acts_(std::move(acts)), previous_(forms::CurrentStandIn()) {
  forms::SetStandIn(this);
}

DialogActs::~DialogActs() { forms::SetStandIn(previous_); }

bool DialogActs::ActOn(forms::Form& form) {
  EXPECT_EQ(form.name(), form_);
  if (next_ >= acts_.size()) {
    ADD_FAILURE() << form.name() << " waited once too often";
    throw std::logic_error(form.name() + " waited once too often");
  }
  acts_[next_++](form);
  return true;
}

std::string RegisterUninstallEntryFor(const std::string& log_path,
                                      const std::string& display_name) {
  std::string name;
  // Takes the first number whose key cannot be opened: if "UNINST test #1" exists, the entry
  // becomes "UNINST test #2".
  for (int n = 1;; ++n) {
    name = "UNINST test #" + std::to_string(n);
    platform::UniqueRegKey existing;
    std::string path = std::string(registry::kUninstallKey) + "\\" + name;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, existing.put()) !=
        ERROR_SUCCESS)
      break;
  }
  platform::UniqueRegKey entry;
  std::string path = std::string(registry::kUninstallKey) + "\\" + name;
  EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), entry.put()), ERROR_SUCCESS);
  std::string command = installlog::RemovalCommandLine("C:\\WINDOWS\\instremove.exe", log_path,
                                                       installlog::kRemovalForLater);
  for (const auto& [value, text] :
       {std::pair<const char*, const std::string&>{"UninstallString", command},
        {"DisplayName", display_name}}) {
    // Without a display name the value is left out, not written empty.
    if (text.empty()) continue;
    EXPECT_EQ(
        RegSetValueExA(entry.get(), value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1)),
        ERROR_SUCCESS);
  }
  // Vouching comes last and covers the log as it stands, so the log must be written before this
  // call.
  EXPECT_EQ(installlog::VouchForPlacedLog({log_path, "", name}), 0u);
  return name;
}

}  // namespace testing_support
