// RunApplication, SearchWindow, RemoveRTServerFromMemory and DestroyTarnRidgeMakerSetup through
// the real library, against windows of this test and of bin/window_owner.exe.

#include <gtest/gtest.h>

#include <string>

#include "tests/helperlib/insthelp_loader.h"

namespace testing_support {
namespace {

using RunApplicationExport = LONG(WINAPI*)(LPCSTR);
using SearchWindowExport = LONG(WINAPI*)(LPCSTR, LONG);

constexpr char kTestWindowClass[] = "WindowHelpersTestWindow";

// Every test gets a fixture of its own, so the library and its exports are looked up anew each
// time, while the window class is registered once for the whole suite. Programs and windows are
// held in owning locals, so a failed ASSERT, which returns early, still cleans them up.
class WindowHelpersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA window_class{};
    // The default procedure is enough: it keeps the title text and destroys the window on
    // WM_CLOSE.
    window_class.lpfnWndProc = ::DefWindowProcA;
    window_class.hInstance = ::GetModuleHandleA(nullptr);
    window_class.lpszClassName = kTestWindowClass;
    ::RegisterClassA(&window_class);
  }

  // A top-level window of this thread.
  static platform::UniqueWindow OwnWindow(const std::string& title, bool visible) {
    // The calling thread owns the window. Only the visible flag differs between calls, so tests
    // can hold title and process fixed and vary visibility.
    platform::UniqueWindow window(::CreateWindowA(
        kTestWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0, 0,
        200, 80, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr));
    EXPECT_TRUE(window) << "cannot make a window, error " << ::GetLastError();
    return window;
  }

  static std::string OwnerPath() { return BuildOutputPath("bin/window_owner.exe"); }
  // The quotes keep a path with spaces in one piece; the options follow after the closing quote.
  static std::string OwnerCommand(const std::string& options) {
    return "\"" + OwnerPath() + "\" " + options;
  }

  // A program that RunApplication started, ended when the test is over.
  struct StartedProgram {
    // 0 when RunApplication answered 0; the process handle then stays empty.
    DWORD id = 0;
    platform::UniqueKernelHandle process;
    // Declaring the move constructor takes away the implicit default one, so it is asked for here.
    StartedProgram() = default;
    StartedProgram(StartedProgram&&) = default;
    // A wait of 0 ms only polls: WAIT_TIMEOUT means that the program still runs. One that has
    // ended by itself is left alone.
    ~StartedProgram() {
      if (process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT)
        ::TerminateProcess(process.get(), 1);
    }
  };
  StartedProgram Run(const std::string& command_line) {
    StartedProgram program;
    program.id = static_cast<DWORD>(run_application_(command_line.c_str()));
    // The rights match the later uses: SYNCHRONIZE for the waits, PROCESS_TERMINATE for the
    // destructor, PROCESS_QUERY_INFORMATION for the exit code.
    if (program.id)
      program.process.reset(::OpenProcess(
          SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, program.id));
    return program;
  }
  // The exit code once the program has ended within seconds; 999 when it has not.
  static DWORD ExitCodeWithin(const StartedProgram& program, DWORD seconds) {
    DWORD code = 999;
    // A wait that fails, as on an empty handle, also gives 999, so a comparison with exit code 0
    // cannot pass by accident.
    if (::WaitForSingleObject(program.process.get(), seconds * 1000) != WAIT_OBJECT_0) return 999;
    ::GetExitCodeProcess(program.process.get(), &code);
    return code;
  }

  // Must stay declared before the exports: members are initialised in declaration order, and each
  // export is looked up in this library.
  InsthelpLibrary library_;
  RunApplicationExport run_application_ = library_.Export<RunApplicationExport>("RunApplication");
  SearchWindowExport search_window_ = library_.Export<SearchWindowExport>("SearchWindow");
  NoArgumentExport remove_server_ = library_.Export<NoArgumentExport>("RemoveRTServerFromMemory");
  NoArgumentExport destroy_setup_ = library_.Export<NoArgumentExport>("DestroyTarnRidgeMakerSetup");
};

TEST_F(WindowHelpersTest, RunApplicationAnswersOnceTheProgramIsReadyWithItsWindowMinimised) {
  // The whole line as one text, the program's path quoted as a 32-bit caller writes it, or
  // bare and without its extension as 16-bit programs' command lines are.
  std::string bare_path = OwnerPath();
  // Drops the four characters of ".exe".
  bare_path.resize(bare_path.size() - 4);
  const std::string command_lines[] = {
      OwnerCommand("--class RunOwner --title \"Started owner\""),
      bare_path + " --class RunOwner --title \"Started owner\"",
  };
  for (const std::string& command_line : command_lines) {
    SCOPED_TRACE(command_line);
    // Lives for one round of the loop, so the first owner is ended before the second form of the
    // command line starts a window of the same title.
    StartedProgram program = Run(command_line);
    ASSERT_NE(program.id, 0u);
    ASSERT_TRUE(program.process) << "no process of that identifier";
    // Ready means its window exists: the program made it before reading its queue.
    HWND window = reinterpret_cast<HWND>(
        static_cast<INT_PTR>(search_window_("Started owner", static_cast<LONG>(program.id))));
    // There is no retry: the window must already exist when RunApplication returns.
    ASSERT_NE(window, nullptr);
    // A minimised window still counts as visible, which is why SearchWindow could find it.
    EXPECT_TRUE(::IsIconic(window));
    ::PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(ExitCodeWithin(program, 10), 0u);
  }
}

TEST_F(WindowHelpersTest, RunApplicationEndsAProgramThatNeverBecomesReadyAndAnswers0) {
  // A marker left by an earlier run would make the start check below pass wrongly, so it is
  // deleted first.
  const std::string started_path = BuildOutputPath("never_ready_started.txt");
  ::DeleteFileA(started_path.c_str());
  const DWORD before = ::GetTickCount();
  StartedProgram program =
      Run(OwnerCommand("--no-message-loop --lifetime 60 --started \"" + started_path + "\""));
  // Unsigned subtraction gives the right span even when the tick count wraps to 0 between the two
  // readings.
  const DWORD waited = ::GetTickCount() - before;
  EXPECT_EQ(program.id, 0u);
  EXPECT_GE(waited, 9000u) << "the wait should last its bound";
  EXPECT_LT(waited, 30000u) << "the wait should end well before the program's lifetime";

  // The program did start, and is gone now: nothing runs that the caller cannot know of.
  ASSERT_TRUE(FileExists(started_path)) << "the program never started";
  // RunApplication answered 0, so the identifier comes from the marker file, which holds it as
  // decimal text.
  const DWORD id = std::stoul(ReadFileBytes(started_path));
  platform::UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE, FALSE, id));
  // No handle means that the identifier names no process any more. If one opens, the process
  // object must already be signalled, that is, ended.
  if (process) {
    EXPECT_EQ(::WaitForSingleObject(process.get(), 0), WAIT_OBJECT_0);
  }
}

TEST_F(WindowHelpersTest, RunApplicationOfAConsoleProgramAnswers0AtOnceWhileTheProgramRuns) {
  const std::string ran_path = BuildOutputPath("console_program_ran.txt");
  ::DeleteFileA(ran_path.c_str());
  const DWORD before = ::GetTickCount();
  EXPECT_EQ(run_application_(("cmd.exe /c echo ran> \"" + ran_path + "\"").c_str()), 0);
  EXPECT_LT(::GetTickCount() - before, 5000u) << "a console program cannot become ready";
  // Looks up to 100 times, 100 ms apart, so about 10 seconds at most, since the program may still
  // be running when the call returns.
  for (int tries = 0; tries < 100 && !FileExists(ran_path); ++tries) ::Sleep(100);
  EXPECT_TRUE(FileExists(ran_path)) << "the console program should run on";
}

TEST_F(WindowHelpersTest, RunApplicationOfAProgramThatDoesNotExistAnswers0) {
  EXPECT_EQ(run_application_((OwnerPath() + ".missing.exe --class X").c_str()), 0);
}

TEST_F(WindowHelpersTest, SearchWindowFindsOnlyAVisibleWindowOfTheProcessWithExactlyThatTitle) {
  // Different letters keep the cases apart: the first 99 characters of the X title can never match
  // the W window.
  const std::string title_99(99, 'W');
  const std::string title_100 = std::string(100, 'X');
  platform::UniqueWindow visible_99 = OwnWindow(title_99, true);
  platform::UniqueWindow visible_100 = OwnWindow(title_100, true);
  platform::UniqueWindow hidden = OwnWindow("Hidden helper window", false);
  platform::UniqueWindow shown = OwnWindow("Shown helper window", true);
  // The case with own + 4 asks for a title that exists but under another process identifier, so
  // the process alone must rule it out.
  const LONG own = static_cast<LONG>(::GetCurrentProcessId());
  struct Case {
    std::string title;
    LONG process;
    HWND expected;
  } cases[] = {
      {title_99, own, visible_99.get()},
      {"Shown helper window", own, shown.get()},
      {"shown helper window", own, nullptr},
      {"Shown helper", own, nullptr},
      {"Hidden helper window", own, nullptr},
      {"Shown helper window", own + 4, nullptr},
      // Past 99 characters nothing matches: not the whole title, nor its first 99.
      {title_100, own, nullptr},
      {title_100.substr(0, 99), own, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        reinterpret_cast<HWND>(static_cast<INT_PTR>(search_window_(c.title.c_str(), c.process))),
        c.expected)
        << c.title.size() << " characters '" << c.title << "', process " << c.process;
  }
}

TEST_F(WindowHelpersTest, SearchWindowTellsOneProgramsWindowFromAnotherOfTheSameTitle) {
  platform::UniqueWindow own = OwnWindow("Shared helper title", true);
  StartedProgram program = Run(OwnerCommand("--title \"Shared helper title\""));
  ASSERT_NE(program.id, 0u);
  // Both windows are open now with equal titles, so only the process identifier can decide between
  // them.
  const LONG other = search_window_("Shared helper title", static_cast<LONG>(program.id));
  EXPECT_NE(other, 0);
  EXPECT_NE(reinterpret_cast<HWND>(static_cast<INT_PTR>(other)), own.get());
  EXPECT_EQ(reinterpret_cast<HWND>(static_cast<INT_PTR>(
                search_window_("Shared helper title", static_cast<LONG>(::GetCurrentProcessId())))),
            own.get());
}

TEST_F(WindowHelpersTest, RemoveRTServerFromMemoryTellsTheServerToQuit) {
  // Any title will do here. A server already running would spoil the answer 0 expected next.
  ASSERT_EQ(::FindWindowA("TrServerClass", nullptr), nullptr);
  EXPECT_EQ(remove_server_(), 0);

  // Hidden and untitled: the class alone names the server.
  StartedProgram server = Run(OwnerCommand("--class TrServerClass --hidden"));
  ASSERT_NE(server.id, 0u);
  EXPECT_EQ(remove_server_(), 1);
  EXPECT_EQ(ExitCodeWithin(server, 10), 0u) << "the server should end through its quit message";
  // The server's exit was awaited above, so its window is gone and the answer returns to 0.
  EXPECT_EQ(remove_server_(), 0);
}

TEST_F(WindowHelpersTest, DestroyTarnRidgeMakerSetupDestroysOnlyAVisibleWindowOfThisThread) {
  EXPECT_EQ(destroy_setup_(), 0);

  // Each window misses on one point: this one is hidden, the next differs in letter case.
  platform::UniqueWindow hidden = OwnWindow("Tarn Ridge Maker Setup", false);
  platform::UniqueWindow other_case = OwnWindow("tarn ridge maker setup", true);
  EXPECT_EQ(destroy_setup_(), 0);
  EXPECT_TRUE(::IsWindow(hidden.get()));

  platform::UniqueWindow setup = OwnWindow("Tarn Ridge Maker Setup", true);
  EXPECT_NE(destroy_setup_(), 0);
  EXPECT_FALSE(::IsWindow(setup.get()));
  // The library has already destroyed the window, so the owner gives up the handle instead of
  // destroying it a second time.
  setup.release();
}

TEST_F(WindowHelpersTest, DestroyTarnRidgeMakerSetupLeavesAnotherProgramsWindow) {
  StartedProgram program =
      Run(OwnerCommand("--class TarnSetupOwner --title \"Tarn Ridge Maker Setup\""));
  ASSERT_NE(program.id, 0u);
  EXPECT_EQ(destroy_setup_(), 0);
  // The class name singles out the other program's window, whatever else carries that title.
  HWND window = ::FindWindowA("TarnSetupOwner", "Tarn Ridge Maker Setup");
  EXPECT_NE(window, nullptr) << "the other program's window should still be there";
}

}  // namespace
}  // namespace testing_support
