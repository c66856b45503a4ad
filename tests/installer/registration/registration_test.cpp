// Registering the listed files: the toolkit's calls recorded through the seam for order,
// command lines and every failure, and real runs of a self-registering DLL and program and of
// the registry editor on Wine's registry.

#include "installer/registration/registration.h"

// Before the toolkit's header, as everywhere: windows.h makes GetLongPathName a macro.
#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <optional>
#include <vector>

#include "installer/driver/quit_setup.h"
#include "installer/driver/setup.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "installer/session/install_log.h"
#include "tests/installer/registration/fixtures/selfreg_keys.h"
#include "tests/installer/registry/registry_test_support.h"
#include "tests/support/test_support.h"

namespace registration {
namespace {

using testing_support::ProgramEnded;
using testing_support::ScriptedMessageBoxes;

// Masks off the higher flags, so a test does not depend on them: a box shown with 0x10032 compares
// as 0x32, which is MB_ABORTRETRYIGNORE (0x2) with MB_ICONEXCLAMATION (0x30).
constexpr UINT kBoxKind = 0xFFF;  // buttons, icon and default button of a box's flags
constexpr char kSetupTitle[] = "Quillora Rirovoz Setup";
constexpr int kMinimisedNotActivated = 7;
// The recorder's usual answer for a started program; `kNotStarted` is the answer that makes the
// registration count as failed.
constexpr long kRan = -1;
constexpr long kNotStarted = 0;
// DLLSelfRegister answers that the recorder turns into a run-time failure of the call.
constexpr long kCallFails = 1000;

// The toolkit's registration calls in the order they came, answered as the test says.
class RecordedToolkit {
 public:
  RecordedToolkit()
      : dll_([this](const std::string& path) {
          calls.push_back("DLLSelfRegister " + path);
          within_action.push_back(session::IsWithinLogAction());
          long result = 0;
          if (!dll_results.empty()) {
            result = dll_results.front();
            dll_results.pop_front();
          }
          if (result == kCallFails) throw platform::SetupError(platform::kErrorInternal, "lost");
          return result;
        }),
        shell_([this](const std::string& command_line, int window_style) {
          calls.push_back("SyncShell " + command_line);
          // The remote-registration tool works hidden, the other programs minimised.
          EXPECT_EQ(window_style,
                    command_line.rfind("CLIREG32.EXE ", 0) == 0 ? SW_HIDE : kMinimisedNotActivated)
              << command_line;
          return shell_result;
        }) {}

  std::deque<long> dll_results;  // answered in turn, then 0
  // One answer for the whole test, unlike the queue for DLLs.
  long shell_result = kRan;
  std::vector<std::string> calls;
  std::vector<bool> within_action;  // at each DLLSelfRegister call

 private:
  // Declared after the public members, so the lists and queues the lambdas use are built before
  // them and destroyed after them.
  platform::Replaced<&platform::SetupToolkit::DLLSelfRegister> dll_;
  platform::Replaced<&platform::SetupToolkit::SyncShell> shell_;
};

// Adds the quotes and nothing else; quotes inside the text are not escaped. Serves both for
// command lines and for the data in described log actions.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

class RegistrationTest : public ::testing::Test {
 protected:
  // Runs after the members below are built, so the texts are set on a `setup_` to which the log is
  // already attached.
  RegistrationTest() {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    setup_.log.removal_program_path.clear();
  }

  void List(const std::string& file, const std::string& kind) {
    RegistrationEntry entry;
    entry.file = file;
    entry.register_kind = kind;
    AddDeferredRegistration(setup_.registration, entry);
  }
  // A file that exists, for registry files, which are looked for before they are merged.
  std::string ExistingFile(const std::string& name) {
    std::string path = scratch_ / name;
    testing_support::WriteFileBytes(path, "REGEDIT4\r\n");
    return path;
  }
  // The exit code with which registering ended the installation; nothing when it did not.
  std::optional<UINT> RegisterUntilTheEnd() {
    try {
      RegisterDeferredFiles(setup_.session, setup_.registration, setup_.setup_info);
    } catch (const ProgramEnded& ended) {
      return ended.exit_code;
    }
    return std::nullopt;
  }
  std::vector<std::string> LoggedErrors() const {
    std::vector<std::string> errors;
    for (const platform::LogRecord& record : log_.Contents().records)
      if (record.kind == platform::LogRecordKind::kError) errors.push_back(record.fields.back());
    return errors;
  }

  // The order of these members matters: `log_` is built from `setup_` and a path inside
  // `scratch_`, so both must exist before it and outlive it.
  testing_support::ProgramEndCatcher end_;
  testing_support::TempDirectory scratch_;
  ::Setup setup_;
  registry_testing::TestInstallLog log_{setup_, scratch_ / "install.log"};
};

// Action key, data and how it ended, as registry_testing::TestInstallLog describes them.
std::string Action(const std::string& key, const std::string& file, const char* state) {
  // Gives, for example, DllSelfRegister "C:\TARN\GRID.OCX" committed.
  return key + " " + Quoted(file) + " " + state;
}

TEST_F(RegistrationTest, RegistersInCopyOrderWithKindsMixedThenEmptiesTheList) {
  const std::string blank_dll = "C:\\Program Files\\Tarn Ridge\\TARN SRV.DLL";
  const std::string exe = "C:\\TARN\\TARNAPP.EXE";
  const std::string remote = "C:\\TARN\\TARN.VBR";
  const std::string reg_file = ExistingFile("Tarn Ridge Settings.reg");
  const std::string ocx = "C:\\TARN\\GRID.OCX";
  const std::string not_exe = "C:\\TARN\\HELPER.DLL";
  List(blank_dll, kDllSelfRegister);
  List(exe, "$(ExeSelfRegister)");  // kinds are compared ignoring case
  RegistrationEntry remote_entry;
  remote_entry.file = remote;
  remote_entry.register_kind = kRemoteServer;
  remote_entry.network_address = "tarn.example";
  remote_entry.network_protocol = "ncalrpc";
  remote_entry.authentication_level = 1;
  AddDeferredRegistration(setup_.registration, remote_entry);
  List(scratch_ / "TARN.HLP", reg_file);
  List(ocx, "$(dllselfregister)");
  List(not_exe, kExeSelfRegister);  // skipped without a trace
  RecordedToolkit toolkit;
  ScriptedMessageBoxes boxes;

  RegisterDeferredFiles(setup_.session, setup_.registration, setup_.setup_info);

  std::string short_reg_file(MAX_PATH, '\0');
  short_reg_file.resize(
      GetShortPathNameA(reg_file.c_str(), short_reg_file.data(), MAX_PATH));
  ASSERT_EQ(short_reg_file.find(' '), std::string::npos) << short_reg_file;
  EXPECT_EQ(toolkit.calls, (std::vector<std::string>{
                               "DLLSelfRegister " + blank_dll,  // blanks and all, unquoted
                               "SyncShell " + exe + " /REGSERVER",
                               "SyncShell CLIREG32.EXE /s \"tarn.example\" /p ncalrpc /a 1  "
                               "/nologo  /t \"C:\\TARN\\TARN.TLB\" \"" +
                                   remote + "\"",
                               "SyncShell REGEDIT /S " + short_reg_file,
                               "DLLSelfRegister " + ocx,
                           }));
  EXPECT_EQ(log_.Actions(), (std::vector<std::string>{
                                Action("DllSelfRegister", blank_dll, "committed"),
                                Action("ExeSelfRegister", exe, "committed"),
                                Action("RemoteRegister", remote, "committed"),
                                Action("DllSelfRegister", ocx, "committed"),
                            }));
  EXPECT_TRUE(LoggedErrors().empty());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(setup_.registration.deferred.empty());

  RegisterDeferredFiles(setup_.session, setup_.registration, setup_.setup_info);
  EXPECT_EQ(toolkit.calls.size(), 5u);
  EXPECT_EQ(log_.Actions().size(), 4u);
}

TEST_F(RegistrationTest, ExecutablesAloneRegisterThemselvesQuotedWhenTheirPathNeedsIt) {
  struct ExeCase {
    std::string path;
    std::optional<std::string> command_line;  // nothing: skipped and not logged
  };
  const std::vector<ExeCase> cases{
      {"C:\\TARN\\TARNAPP.EXE", "C:\\TARN\\TARNAPP.EXE /REGSERVER"},
      {"C:\\TARN\\tarnapp.Exe", "C:\\TARN\\tarnapp.Exe /REGSERVER"},
      {"C:\\Tarn Ridge\\TARNAPP.EXE", "\"C:\\Tarn Ridge\\TARNAPP.EXE\" /REGSERVER"},
      {"C:\\TARN,2\\TARNAPP.EXE", "\"C:\\TARN,2\\TARNAPP.EXE\" /REGSERVER"},
      {"C:\\TARN\\TARNAPP.DLL", std::nullopt},
      {"C:\\TARN\\TARNAPP", std::nullopt},
      {"C:\\TARN.EXE\\TARNAPP", std::nullopt},
      {"C:\\TARN\\TARNAPP.EXE.OLD", std::nullopt},
      {"C:\\TARN\\TARNAPP.EXEC", std::nullopt},
  };
  std::vector<std::string> expected_calls;
  std::vector<std::string> expected_actions;
  for (const ExeCase& c : cases) {
    List(c.path, kExeSelfRegister);
    if (!c.command_line) continue;
    expected_calls.push_back("SyncShell " + *c.command_line);
    expected_actions.push_back(Action("ExeSelfRegister", c.path, "committed"));
  }
  RecordedToolkit toolkit;

  RegisterDeferredFiles(setup_.session, setup_.registration, setup_.setup_info);

  EXPECT_EQ(toolkit.calls, expected_calls);
  EXPECT_EQ(log_.Actions(), expected_actions);
}

TEST_F(RegistrationTest, AnExecutableThatCannotBeStartedAbortsItsAction) {
  const std::string exe = "C:\\TARN\\MISSING.EXE";
  List(exe, kExeSelfRegister);
  List("C:\\TARN\\GRID.OCX", kDllSelfRegister);
  RecordedToolkit toolkit;
  toolkit.shell_result = kNotStarted;
  ScriptedMessageBoxes boxes;

  RegisterDeferredFiles(setup_.session, setup_.registration, setup_.setup_info);

  EXPECT_EQ(log_.Actions(), (std::vector<std::string>{
                                Action("ExeSelfRegister", exe, "aborted"),
                                Action("DllSelfRegister", "C:\\TARN\\GRID.OCX", "committed"),
                            }));
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RegistrationTest, EveryFailedDllRegistrationIsLoggedAndOfferedWithAbortRetryIgnore) {
  struct ResultCase {
    long result;
    std::string message;  // "|1" stands for the file
  };
  const std::vector<ResultCase> cases{
      {2, "Could not initialize OLE in order to register file '|1'"},
      {3, "LoadLibrary() failed while registering file '|1'"},
      {4, "No entrypoint for DllRegisterServer() was found in '|1'"},
      {5, "DllRegisterServer() in the file '|1' returned failure"},
      {1, "Unexpected error while registering file '|1'"},
      {6, "Unexpected error while registering file '|1'"},
      {-1, "Unexpected error while registering file '|1'"},
      {kCallFails, "Unexpected error while registering file '|1'"},
  };
  RecordedToolkit toolkit;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    List("C:\\Tarn Ridge\\SERVER" + std::to_string(i) + ".DLL", kDllSelfRegister);
    toolkit.dll_results.push_back(cases[i].result);
  }
  ScriptedMessageBoxes boxes({}, IDIGNORE);

  RegisterDeferredFiles(setup_.session, setup_.registration, setup_.setup_info);

  ASSERT_EQ(boxes.shown().size(), cases.size());
  std::vector<std::string> errors = LoggedErrors();
  ASSERT_EQ(errors.size(), 2 * cases.size());
  std::vector<std::string> actions = log_.Actions();
  ASSERT_EQ(actions.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string file = "C:\\Tarn Ridge\\SERVER" + std::to_string(i) + ".DLL";
    std::string message = cases[i].message;
    message.replace(message.find("|1"), 2, file);
    SCOPED_TRACE(message);
    const testing_support::ShownMessageBox& box = boxes.shown()[i];
    EXPECT_EQ(box.text, "An error occurred while registering the file '" + file + "'");
    EXPECT_EQ(box.title, kSetupTitle);
    EXPECT_EQ(box.flags & kBoxKind, static_cast<UINT>(MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION));
    // The cause first, then the box with the user's answer.
    EXPECT_EQ(errors[2 * i], message);
    EXPECT_EQ(errors[2 * i + 1].rfind(box.text, 0), 0u) << errors[2 * i + 1];
    EXPECT_EQ(actions[i], Action("DllSelfRegister", file, "aborted"));
  }
}

TEST_F(RegistrationTest, RetryRegistersAgainWithinTheSameOpenAction) {
  const std::string dll = "C:\\TARN\\GRID.OCX";
  List(dll, kDllSelfRegister);
  RecordedToolkit toolkit;
  toolkit.dll_results = {5, 4};
  ScriptedMessageBoxes boxes({IDRETRY, IDRETRY});

  RegisterDeferredFiles(setup_.session, setup_.registration, setup_.setup_info);

  EXPECT_EQ(toolkit.calls, std::vector<std::string>(3, "DLLSelfRegister " + dll));
  EXPECT_EQ(toolkit.within_action, std::vector<bool>(3, true));
  EXPECT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(log_.Actions(),
            (std::vector<std::string>{Action("DllSelfRegister", dll, "committed")}));
  std::vector<std::string> errors = LoggedErrors();
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "DllRegisterServer() in the file '" + dll + "' returned failure");
  EXPECT_EQ(errors[2], "No entrypoint for DllRegisterServer() was found in '" + dll + "'");
}

TEST_F(RegistrationTest, AbortAsksToLeaveAndOffersTheFailureAgainWhenTheUserStays) {
  const std::string stays = "C:\\TARN\\FIRST.DLL";
  const std::string leaves = "C:\\TARN\\SECOND.DLL";
  List(stays, kDllSelfRegister);
  List(leaves, kDllSelfRegister);
  List("C:\\TARN\\THIRD.DLL", kDllSelfRegister);
  RecordedToolkit toolkit;
  // One failure for each of the first two DLLs; the third has none because it must not be reached.
  toolkit.dll_results = {3, 3};
  // First DLL: Abort, No to leaving, Ignore. Second: Abort, Yes to leaving.
  ScriptedMessageBoxes boxes({IDABORT, IDNO, IDIGNORE, IDABORT, IDYES});

  // Leaving on the user's wish ends with the abort code, while a missing registry file ends with
  // the failure code.
  EXPECT_EQ(RegisterUntilTheEnd(), std::optional<UINT>(session::kExitAbort));

  // A lower bound, as the indexes below need only the scripted boxes and further ones while the
  // program ends are allowed.
  ASSERT_GE(boxes.shown().size(), 5u);
  const std::string failure = "An error occurred while registering the file '";
  EXPECT_EQ(boxes.shown()[0].text, failure + stays + "'");
  EXPECT_EQ(boxes.shown()[1].text.rfind("Setup is not yet complete.", 0), 0u);
  EXPECT_EQ(boxes.shown()[2].text, failure + stays + "'");
  EXPECT_EQ(boxes.shown()[3].text, failure + leaves + "'");
  // Aborting does not register again, and nothing after the DLL is registered.
  EXPECT_EQ(toolkit.calls, (std::vector<std::string>{"DLLSelfRegister " + stays,
                                                     "DLLSelfRegister " + leaves}));
  // Both end as aborted by different ways: the first because its failure was ignored after the
  // user stayed, the second because the installation ended while its action was open.
  EXPECT_EQ(log_.Actions(), (std::vector<std::string>{
                                Action("DllSelfRegister", stays, "aborted"),
                                Action("DllSelfRegister", leaves, "aborted"),
                            }));
}

// The user gets no choice here: the box has just an OK button and the installation ends. The entry
// before the missing file has been registered by then, and the one after it is not.
TEST_F(RegistrationTest, AMissingRegistryFileEndsTheInstallation) {
  const std::string missing = scratch_ / "Tarn Ridge.reg";
  List("C:\\TARN\\FIRST.DLL", kDllSelfRegister);
  List(scratch_ / "TARN.HLP", missing);
  List("C:\\TARN\\THIRD.DLL", kDllSelfRegister);
  RecordedToolkit toolkit;
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(RegisterUntilTheEnd(), std::optional<UINT>(session::kExitFailure));

  ASSERT_FALSE(boxes.shown().empty());
  const testing_support::ShownMessageBox& box = boxes.shown()[0];
  EXPECT_EQ(box.text,
            "The file '" + missing + "' could not be registered because it was not found.");
  EXPECT_EQ(box.title, kSetupTitle);
  EXPECT_EQ(box.flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(toolkit.calls, (std::vector<std::string>{"DLLSelfRegister C:\\TARN\\FIRST.DLL"}));
  // The list is emptied even though its last entry was never registered.
  EXPECT_TRUE(setup_.registration.deferred.empty());
}

// ---- Real runs: the fixtures register themselves in Wine's registry ----

std::optional<std::string> DefaultValue(HKEY hive, const std::string& path) {
  // An empty name reads the key's default value. A missing value and one of another type both give
  // nothing, so comparing with an expected string fails without a separate check.
  std::optional<registry_testing::RawValue> value = registry_testing::ReadRawValue(hive, path, "");
  if (!value || value->type != REG_SZ) return std::nullopt;
  // Copying through `c_str()` stops at the first NUL, so a terminator stored with the registry
  // data does not spoil the comparison.
  return value->data.c_str();
}

// Runs the command line to its end and gives the program's exit code.
DWORD RunForExitCode(const std::string& command_line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessA takes the command line as a writable buffer, so it gets a copy. With no
  // application name passed, the program is found from the start of that line, which is why
  // callers quote paths with blanks.
  std::string line = command_line;
  EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process))
      << command_line;
  // Both returned handles belong to the caller; the wrappers close them when the function returns.
  platform::UniqueKernelHandle process_handle(process.hProcess);
  platform::UniqueKernelHandle thread_handle(process.hThread);
  // The exit code is read after the wait, since a program still running would report STILL_ACTIVE
  // instead.
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  return exit_code;
}

// Creates no recorder, so the toolkit really loads the DLL and starts the programs. The fixture's
// log and list are used as in the recorded tests.
class RealRegistrationTest : public RegistrationTest {
 protected:
  // A fixture copied under a directory whose path holds a blank and a comma.
  std::string Installed(const std::string& fixture, const std::string& name) {
    std::string directory = scratch_ / "Tarn Ridge, Ltd";
    // The result is not looked at because a second fixture in the same test finds the directory
    // already there.
    CreateDirectoryA(directory.c_str(), nullptr);
    std::string path = directory + "\\" + name;
    EXPECT_TRUE(CopyFileA(testing_support::BuildOutputPath("fixtures/" + fixture).c_str(),
                          path.c_str(), FALSE))
        << fixture;
    return path;
  }
};

TEST_F(RealRegistrationTest, ServerProgramAndRegistryFileWriteTheirKeys) {
  const std::string dll = Installed("selfreg_server.dll", "selfreg server.dll");
  const std::string exe = Installed("selfreg_app.exe", "selfreg app.exe");
  // Unquoted, the command line would start this one, at the path cut before its first blank;
  // with what it would take for its arguments it writes nothing.
  ASSERT_TRUE(CopyFileA(exe.c_str(), (scratch_ / "Tarn.exe").c_str(), FALSE));
  const std::string reg_file = scratch_ / "Tarn Ridge, Ltd\\merge me.reg";
  testing_support::WriteFileBytes(reg_file,
                                  "REGEDIT4\r\n\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\InstallerTest\\Merged]\r\n"
                                  "\"Colour\"=\"slate grey\"\r\n");
  List(dll, kDllSelfRegister);
  List(exe, kExeSelfRegister);
  List(dll, reg_file);
  ScriptedMessageBoxes boxes;

  RegisterDeferredFiles(setup_.session, setup_.registration, setup_.setup_info);

  EXPECT_TRUE(boxes.shown().empty());
  const std::string merged_key = "HKEY_CURRENT_USER\\Software\\InstallerTest\\Merged";
  EXPECT_EQ(log_.Actions(),
            (std::vector<std::string>{
                Action("DllSelfRegister", dll, "committed"),
                Action("ExeSelfRegister", exe, "committed"),
                "RegKey \"HKEY_CURRENT_USER\", \"Software\\InstallerTest\\Merged\" committed",
                "RegValue \"" + merged_key + "\", \"Colour\" committed",
            }));
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, selfreg_fixture::kServerInprocKey), dll);
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, selfreg_fixture::kServerProgIdClsidKey),
            selfreg_fixture::kServerClsid);
  EXPECT_EQ(DefaultValue(HKEY_CLASSES_ROOT, selfreg_fixture::kAppCommandKey), exe);
  std::optional<registry_testing::RawValue> merged = registry_testing::ReadRawValue(
      HKEY_CURRENT_USER, "Software\\InstallerTest\\Merged", "Colour");
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(merged->data.c_str(), "slate grey");
}

TEST_F(RealRegistrationTest, FixturesUnregisterThemselvesAndRefuseOtherCommands) {
  const std::string dll = Installed("selfreg_server.dll", "selfreg server.dll");
  const std::string exe = Installed("selfreg_app.exe", "selfreg app.exe");
  const std::string quoted_exe = Quoted(exe);
  // An unknown switch and no switch at all are both refused with exit code 2, and the check below
  // shows that neither wrote the program's key.
  EXPECT_EQ(RunForExitCode(quoted_exe + " /PRINT"), 2u);
  EXPECT_EQ(RunForExitCode(quoted_exe), 2u);
  EXPECT_FALSE(registry_testing::KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kAppProgIdKey));

  EXPECT_EQ(RunForExitCode(quoted_exe + " /REGSERVER"), 0u);
  // Confirms that the key is there first; otherwise its absence after unregistering would prove
  // nothing. The lower-case switch shows that letter case does not matter.
  EXPECT_TRUE(registry_testing::KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kAppCommandKey));
  EXPECT_EQ(RunForExitCode(quoted_exe + " /unregserver"), 0u);
  EXPECT_FALSE(registry_testing::KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kAppProgIdKey));

  // Registers through the real toolkit, where 0 means success. Fatal, since unregistering has
  // nothing to remove otherwise.
  ASSERT_EQ(platform::Toolkit().DLLSelfRegister(dll), 0);
  ASSERT_TRUE(registry_testing::KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kServerInprocKey));
  // Keeps the DLL loaded while the function pointer taken from it is in use, and frees it when the
  // test ends.
  platform::UniqueLibrary library(LoadLibraryA(dll.c_str()));
  ASSERT_TRUE(library);
  // The step through `void (*)()` avoids the warning GCC gives when a function pointer is cast
  // straight to an incompatible type. STDAPICALLTYPE must match the exported function, since on
  // 32-bit Windows another calling convention would upset the stack.
  auto unregister = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void (*)()>(GetProcAddress(library.get(), "DllUnregisterServer")));
  ASSERT_NE(unregister, nullptr);
  EXPECT_EQ(unregister(), S_OK);
  // The class and its ProgID are separate keys, so the removal of each is checked.
  EXPECT_FALSE(registry_testing::KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kServerClassKey));
  EXPECT_FALSE(registry_testing::KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kServerProgIdKey));
}

}  // namespace
}  // namespace registration
