#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::BuildOutputPath;
using testing_support::FileExists;
using testing_support::TempDirectory;

std::string FixturePath(const std::string& name) {
  return BuildOutputPath("tests/installer/platform/fixtures/" + name);
}

// Each toolkit call must leave COM as it found it: not initialised.
void ExpectComNotInitialised() {
  // S_OK comes only from the first initialisation on a thread. One left behind gives S_FALSE, or
  // RPC_E_CHANGED_MODE if it was multithreaded. S_FALSE is a success too and needs its own
  // CoUninitialize; the failure does not.
  HRESULT result = CoInitialize(nullptr);
  EXPECT_EQ(result, S_OK) << "COM was left initialised";
  if (SUCCEEDED(result)) CoUninitialize();
}

// The key the registering fixture creates, named for this process and deleted at the end.
class RegistrationKey {
 public:
  RegistrationKey()
      : name_("Software\\InstallerTests\\SelfRegister" + std::to_string(GetCurrentProcessId())) {
    // Only the name is handed over here, through the environment that a DLL loaded into this
    // process shares. The key itself is not created, so finding it later proves that the fixture
    // ran. Construct this object before calling DLLSelfRegister.
    SetEnvironmentVariableA("INSTALLER_TEST_REGISTER_KEY", name_.c_str());
  }
  ~RegistrationKey() {
    // The result is ignored because the key may never have been made, as when OLE cannot start.
    RegDeleteKeyA(HKEY_CURRENT_USER, name_.c_str());
    SetEnvironmentVariableA("INSTALLER_TEST_REGISTER_KEY", nullptr);
  }
  // The "OleRunning" value the fixture wrote, or nothing when the key is not there.
  std::optional<DWORD> OleRunning() const {
    UniqueRegKey key;
    if (RegOpenKeyA(HKEY_CURRENT_USER, name_.c_str(), key.put()) != ERROR_SUCCESS)
      return std::nullopt;
    DWORD value = 0, size = sizeof value, type = 0;
    // The size goes in as the buffer's 4 bytes, so a longer value fails with ERROR_MORE_DATA, and
    // the type check turns away other data that would fit. A missing value also gives nothing.
    if (RegQueryValueExA(key.get(), "OleRunning", nullptr, &type,
                         reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
      return std::nullopt;
    return value;
  }

 private:
  std::string name_;
};

TEST(SelfRegisterDllTest, CallsDllRegisterServerWithOleRunningThenUnloadsTheDll) {
  RegistrationKey key;
  std::string dll = FixturePath("toolkit_fixture_registers.dll");
  EXPECT_EQ(Toolkit().DLLSelfRegister(dll), 0);
  EXPECT_EQ(key.OleRunning(), 1u);
  // GetModuleHandleA adds no reference, so the check itself cannot keep the DLL loaded.
  EXPECT_EQ(GetModuleHandleA(dll.c_str()), nullptr) << "the DLL stayed loaded";
  ExpectComNotInitialised();
}

TEST(SelfRegisterDllTest, TellsWhyADllCouldNotBeRegistered) {
  TempDirectory temp;
  std::string text_file = temp / "not a library.dll";
  testing_support::WriteFileBytes(text_file, "plain text, not a library\r\n");
  struct Case {
    std::string dll;
    long result;
  };
  // A missing file and a file that is no library share the result 3, while the two fixture DLLs
  // must be told apart by 4 and 5.
  const Case cases[] = {
      {FixturePath("toolkit_fixture_no_register.dll"), 4},
      {FixturePath("toolkit_fixture_register_fails.dll"), 5},
      {temp / "missing.dll", 3},
      {text_file, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Toolkit().DLLSelfRegister(c.dll), c.result) << c.dll;
    EXPECT_EQ(GetModuleHandleA(c.dll.c_str()), nullptr) << c.dll << " stayed loaded";
  }
  // Initialisations are counted per thread, so one check after the loop catches an unbalanced one
  // from any of the four cases.
  ExpectComNotInitialised();
}

TEST(SelfRegisterDllTest, ReportsOleThatCannotStartOnThisThread) {
  RegistrationKey key;
  // OLE needs a single-threaded apartment; a thread already in the multithreaded one has none.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // The same DLL registers with result 0 in the first test, so the 2 comes from the thread's
  // apartment alone.
  EXPECT_EQ(Toolkit().DLLSelfRegister(FixturePath("toolkit_fixture_registers.dll")), 2);
  CoUninitialize();
  EXPECT_EQ(key.OleRunning(), std::nullopt) << "DllRegisterServer ran";
}

// A global, because a timer procedure gets no pointer of the caller's. It is called on the thread
// that set the timer, during message dispatch, so it needs no lock.
int timer_ticks = 0;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++timer_ticks; }

// Both paths are quoted since they may contain spaces, as "marker 7.txt" does; the delay follows
// as a separate argument.
std::string MarkerCommand(const std::string& marker, int delay_ms) {
  return "\"" + FixturePath("toolkit_fixture_marker.exe") + "\" \"" + marker + "\" " +
         std::to_string(delay_ms);
}

TEST(SyncShellTest, WaitsForTheProgramWhileHandlingMessages) {
  TempDirectory temp;
  // The marker's name carries the style, so the second round cannot pass on the first round's
  // file. The program writes the style it was started with, which shows that SyncShell handed it
  // on.
  for (int style : {0, 7}) {
    std::string marker = temp / ("marker " + std::to_string(style) + ".txt");
    // A thread timer ticks only where a message loop runs, so it counts the messages handled
    // during the wait.
    timer_ticks = 0;
    // Without a window the system picks the timer's id, so KillTimer needs the returned one. At 50
    // ms against a 700 ms delay about 14 ticks are possible, but timer messages can merge, so only
    // one is required.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, CountTick);
    ASSERT_NE(timer, 0u);
    long result = Toolkit().SyncShell(MarkerCommand(marker, 700), style);
    // Stopped before the checks, since a failed ASSERT leaves the test at once and the timer would
    // go on ticking.
    KillTimer(nullptr, timer);
    EXPECT_EQ(result, -1);
    // The program writes the marker only after its delay: it is there, so the call waited.
    ASSERT_TRUE(FileExists(marker)) << "returned before the program ended";
    EXPECT_EQ(testing_support::ReadFileBytes(marker), std::to_string(style));
    EXPECT_GT(timer_ticks, 0) << "no messages were handled while waiting";
  }
}

TEST(SyncShellTest, LeavesAQuitRequestForTheCallersLoop) {
  TempDirectory temp;
  // The quit request is pending before the wait begins, so the message loop inside SyncShell meets
  // it. The call must still wait to the end and pass the request on with its exit code 3, or the
  // caller's own loop would never end.
  PostQuitMessage(3);
  EXPECT_EQ(Toolkit().SyncShell(MarkerCommand(temp / "marker.txt", 100), 0), -1);
  MSG message;
  // PM_REMOVE also takes the request off the queue, so later tests on this thread do not meet it.
  ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
}

TEST(SyncShellTest, AnswersZeroForAProgramThatCannotStart) {
  TempDirectory temp;
  // The / binds tighter than +, so the path is joined first and then put in quotes.
  EXPECT_EQ(Toolkit().SyncShell("\"" + temp / "no such program.exe" + "\"", 0), 0);
  EXPECT_EQ(Toolkit().SyncShell("", 0), 0);
}

// The user's Start menu Programs folder, as the shell names it.
std::string ProgramsFolder() {
  LPITEMIDLIST raw_list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAMS, &raw_list))) return "";
  // The shell allocates the list and the caller must free it with CoTaskMemFree, also when the
  // path lookup below fails.
  std::unique_ptr<ITEMIDLIST, decltype(&CoTaskMemFree)> list(raw_list, CoTaskMemFree);
  char path[MAX_PATH + 1] = {};
  return SHGetPathFromIDListA(list.get(), path) ? path : "";
}

// A program group folder of this test, removed with what it holds at the end.
class ShellFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programs_ = ProgramsFolder();
    ASSERT_FALSE(programs_.empty());
    ASSERT_TRUE(testing_support::DirectoryExists(programs_));
  }
  void TearDown() override { testing_support::RemoveTree(programs_ + "\\" + group_); }

  std::string programs_;
  const std::string group_ = "Toolkit Test " + std::to_string(GetCurrentProcessId());
};

TEST_F(ShellFolderTest, MakesNestedFoldersAndAcceptsOnesThatExist) {
  std::string nested = group_ + "\\Sub Folder";
  EXPECT_NE(Toolkit().fCreateShellFolder(nested), 0);
  EXPECT_TRUE(testing_support::DirectoryExists(programs_ + "\\" + nested));
  EXPECT_NE(Toolkit().fCreateShellFolder(nested), 0);
  EXPECT_NE(Toolkit().fCreateShellFolder(group_), 0);
  ExpectComNotInitialised();
}

TEST_F(ShellFolderTest, RefusesNamesThatLeadOutOfPrograms) {
  TempDirectory temp;
  for (const std::string& name : {group_ + "\\..\\..\\Escaped " + group_, temp / "Absolute",
                                  "\\Rooted " + group_, group_ + "\\a:b"}) {
    EXPECT_EQ(Toolkit().fCreateShellFolder(name), 0) << name;
  }
  EXPECT_FALSE(testing_support::DirectoryExists(programs_ + "\\" + group_));
  EXPECT_FALSE(testing_support::DirectoryExists(temp / "Absolute"));
}

::testing::AssertionResult SameIgnoringCase(const std::string& actual,
                                            const std::string& expected) {
  if (lstrcmpiA(actual.c_str(), expected.c_str()) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << actual << "\" is not \"" << expected << "\"";
}

struct LinkContents {
  std::string path;
  std::string arguments;
  std::string working_directory;
};

// What a saved link holds, read back through the shell's own link object.
std::optional<LinkContents> ReadLink(const std::string& link_file) {
  // Declared before the interface pointers so that it is destroyed after them: they must be
  // released while COM is still initialised.
  ScopedComInit com;
  ComPtr<IShellLinkA> link;
  ComPtr<IPersistFile> file;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.put_void())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, file.put_void())))
    return std::nullopt;
  std::wstring wide(link_file.begin(), link_file.end());
  if (FAILED(file->Load(wide.c_str(), STGM_READ))) return std::nullopt;
  char path[MAX_PATH + 1] = {}, arguments[MAX_PATH + 1] = {}, directory[MAX_PATH + 1] = {};
  WIN32_FIND_DATAA found;
  // GetPath answers S_FALSE, which is no failure, for a link without a path. The path then stays
  // empty and the caller's comparison fails.
  if (FAILED(link->GetPath(path, sizeof path, &found, 0)) ||
      FAILED(link->GetArguments(arguments, sizeof arguments)) ||
      FAILED(link->GetWorkingDirectory(directory, sizeof directory)))
    return std::nullopt;
  return LinkContents{path, arguments, directory};
}

TEST_F(ShellFolderTest, MakesALinkThatStartsTheTargetInItsDirectory) {
  TempDirectory temp;
  std::string target = temp / "Target Program.exe";
  // The target only has to exist; two bytes are enough because nothing starts it.
  testing_support::WriteFileBytes(target, "MZ");
  ASSERT_NE(Toolkit().fCreateShellFolder(group_), 0);

  EXPECT_NE(Toolkit().fCreateShellLink(group_, "Read Me", target, "/open \"a file.txt\""), 0);
  std::string link_file = programs_ + "\\" + group_ + "\\Read Me.lnk";
  ASSERT_TRUE(FileExists(link_file));
  auto contents = ReadLink(link_file);
  ASSERT_TRUE(contents);
  // Windows paths ignore case and the shell may return another spelling, so paths are compared
  // without it. The arguments must match exactly, inner quotes included.
  EXPECT_TRUE(SameIgnoringCase(contents->path, target));
  EXPECT_EQ(contents->arguments, "/open \"a file.txt\"");
  EXPECT_TRUE(SameIgnoringCase(contents->working_directory,
                               temp.path().substr(0, temp.path().size() - 1)));
  ExpectComNotInitialised();
}

TEST_F(ShellFolderTest, MakesNoLinkOutsideAnExistingFolder) {
  TempDirectory temp;
  std::string target = temp / "Target.exe";
  testing_support::WriteFileBytes(target, "MZ");
  EXPECT_EQ(Toolkit().fCreateShellLink(group_, "Link", target, ""), 0);  // folder not made
  // With the folder in place, the refusals below can only come from the link's name or its empty
  // target.
  ASSERT_NE(Toolkit().fCreateShellFolder(group_), 0);
  for (const std::string& name : {"..\\Escaped " + group_, std::string(), std::string("a:b")})
    EXPECT_EQ(Toolkit().fCreateShellLink(group_, name, target, ""), 0) << name;
  EXPECT_EQ(Toolkit().fCreateShellLink(group_, "No Target", "", ""), 0);
  // One step up from the group is Programs itself, so this is where the "..\\Escaped" link would
  // have appeared.
  EXPECT_FALSE(FileExists(programs_ + "\\Escaped " + group_ + ".lnk"));
}

}  // namespace
}  // namespace platform
