// ProgManDDE through the real library, against the recording server (bin/recording_progman.exe)
// and against the shell's own Program Manager server that Wine runs. The recording server's
// window is topmost, so an initiate broadcast asks it first: the shell's server acknowledges
// too, later, and is let go, so whatever reaches the recorder shows that the first server to
// answer is the one the client talks to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/helperlib/insthelp_loader.h"
#include "tests/support/recording_server.h"

namespace testing_support {
namespace {

using ProgManDDEExport = LONG(WINAPI*)(LONG, LPSTR, LONG);

// The client's wait for an answer and then for the reply to its terminate, as documented,
// with room for a loaded test machine.
constexpr DWORD kLongestCallMilliseconds = 10000 + 10000 + 10000;
constexpr DWORD kAnswerWaitMilliseconds = 10000;

// Stands in for the person at the library's message boxes: a thread that presses OK on every
// box of this process and keeps its title and text.
struct AnsweredBox {
  std::string title;
  std::string text;
  bool stop_icon;
};

class BoxAnswerer {
 public:
  BoxAnswerer() {
    stop_.reset(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    thread_.reset(::CreateThread(nullptr, 0, Watch, this, 0, nullptr));
    EXPECT_TRUE(stop_ && thread_) << "cannot start the box answerer, error " << ::GetLastError();
  }
  BoxAnswerer(const BoxAnswerer&) = delete;
  BoxAnswerer& operator=(const BoxAnswerer&) = delete;
  ~BoxAnswerer() { Stop(); }

  // The boxes answered, once no more will be.
  std::vector<AnsweredBox> Stop() {
    if (thread_) {
      ::SetEvent(stop_.get());
      ::WaitForSingleObject(thread_.get(), INFINITE);
      thread_.reset();
    }
    return answered_;
  }

 private:
  static std::string TextOf(HWND window) {
    std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  static bool ShowsStopIcon(HWND box) {
    HICON stop = ::LoadIconA(nullptr, IDI_HAND);
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0)) == stop) return true;
    return false;
  }
  static BOOL CALLBACK AnswerIfBox(HWND window, LPARAM context) {
    auto* self = reinterpret_cast<BoxAnswerer*>(context);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    char class_name[16] = {};
    ::GetClassNameA(window, class_name, sizeof class_name);
    if (process != ::GetCurrentProcessId() || std::string(class_name) != "#32770" ||
        !::IsWindowVisible(window) || window == self->last_answered_)
      return TRUE;
    HWND text = ::GetDlgItem(window, 0xFFFF);
    self->answered_.push_back({TextOf(window), text ? TextOf(text) : "", ShowsStopIcon(window)});
    self->last_answered_ = window;
    ::PostMessageA(window, WM_COMMAND, IDOK, 0);
    return TRUE;
  }
  static DWORD WINAPI Watch(void* context) {
    auto* self = static_cast<BoxAnswerer*>(context);
    while (::WaitForSingleObject(self->stop_.get(), 50) == WAIT_TIMEOUT)
      ::EnumWindows(AnswerIfBox, reinterpret_cast<LPARAM>(self));
    return 0;
  }

  platform::UniqueKernelHandle stop_;
  platform::UniqueKernelHandle thread_;
  HWND last_answered_ = nullptr;
  std::vector<AnsweredBox> answered_;
};

class ProgManDDETest : public ::testing::Test {
 protected:
  // The call with a text, which it is given in a buffer of its own; the buffer afterwards.
  std::string Call(LONG command, const std::string& text) {
    std::string buffer = text;
    LONG result = prog_man_dde_(command, buffer.data(), static_cast<LONG>(buffer.size() + 1));
    EXPECT_EQ(result, 0);
    return buffer;
  }
  // Command 2 into the installer's buffer of 2048 blanks, with a guard byte behind it.
  std::string ListGroups() {
    std::string buffer(2048, ' ');
    buffer += '#';
    EXPECT_EQ(prog_man_dde_(2, buffer.data(), 0), 0);
    EXPECT_EQ(buffer[2048], '#') << "written past the buffer";
    buffer.resize(2048);
    return buffer;
  }
  static std::string Terminated(const std::string& buffer) {
    return buffer.substr(0, buffer.find('\0'));
  }

  InsthelpLibrary library_;
  ProgManDDEExport prog_man_dde_ = library_.Export<ProgManDDEExport>("ProgManDDE");
};

TEST_F(ProgManDDETest, ExecutesCarryTheExactCommandText) {
  RecordingServer server;
  BoxAnswerer boxes;
  const std::vector<std::pair<LONG, std::string>> calls = {
      {3, "Tarn Ridge"},       {4, "Tarn Ridge"},           {5, ""}, {5, "C:\\A\\B.EXE\",\"Title"},
      {3, "Tools (1), [old]"}, {5, "C:\\A)]\",\"T[1],(2)"},
  };
  for (const auto& [command, text] : calls) {
    EXPECT_EQ(Call(command, text), text) << "an execute's text is not written to";
  }
  EXPECT_EQ(server.Records(), (std::vector<std::string>{
                                  "[CreateGroup(\"Tarn Ridge\",1)]",
                                  "[CreateGroup(\"Tarn Ridge\",0)]",
                                  "[AddItem(\"\")]",
                                  "[AddItem(\"C:\\A\\B.EXE\",\"Title\")]",
                                  "[CreateGroup(\"Tools (1), [old]\",1)]",
                                  "[AddItem(\"C:\\A)]\",\"T[1],(2)\")]",
                              }));
  std::vector<std::string> each_closed;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    each_closed.push_back("OPEN");
    each_closed.push_back("CLOSE");
  }
  EXPECT_EQ(server.ConversationsOnceClosed(), each_closed);
  EXPECT_TRUE(boxes.Stop().empty());
  EXPECT_EQ(::FindWindowA("Noname", nullptr), nullptr) << "the client window outlived the call";
}

TEST_F(ProgManDDETest, ATextWithADoubleQuoteIsRefusedBeforeAnyConversation) {
  RecordingServer server;
  BoxAnswerer boxes;
  Call(3, "x\")][DeleteGroup(\"Accessories");
  Call(4, "a\"b");
  Call(5, "C:\\A.EXE\",\"Ti\"tle");
  std::vector<AnsweredBox> answered = boxes.Stop();
  ASSERT_EQ(answered.size(), 3u);
  for (const AnsweredBox& box : answered) {
    EXPECT_EQ(box.title, "Error");
    EXPECT_NE(box.text.find("double quote"), std::string::npos) << box.text;
    EXPECT_TRUE(box.stop_icon);
  }
  EXPECT_NE(answered[0].text.find("x\")][DeleteGroup(\"Accessories"), std::string::npos);
  EXPECT_TRUE(server.Records().empty());
  EXPECT_TRUE(server.ConversationsOnceClosed().empty());
}

TEST_F(ProgManDDETest, UnknownCommandsStartNoConversation) {
  RecordingServer server;
  BoxAnswerer boxes;
  for (LONG command : {0, 1, 6, -2}) EXPECT_EQ(Call(command, "Tarn Ridge"), "Tarn Ridge");
  EXPECT_TRUE(server.ConversationsOnceClosed().empty());
  EXPECT_TRUE(boxes.Stop().empty());
}

TEST_F(ProgManDDETest, TheGroupListIsCopiedAndAcknowledged) {
  RecordingServer server;
  EXPECT_EQ(Terminated(ListGroups()), "Accessories\r\nMain\r\n");
  EXPECT_EQ(server.Records(), std::vector<std::string>{"REQUEST Groups"});
  EXPECT_EQ(server.ConversationsOnceClosed(),
            (std::vector<std::string>{"OPEN", "ACK POSITIVE", "CLOSE"}));
}

TEST_F(ProgManDDETest, ALongGroupListIsCutAt2047Characters) {
  RecordingServer server({"--groups", std::string(3000, 'G')});
  std::string buffer = ListGroups();
  EXPECT_EQ(buffer.find_first_not_of('G'), 2047u);
  EXPECT_EQ(buffer[2047], '\0');
}

TEST_F(ProgManDDETest, ARefusedRequestLeavesTheBufferAsItWas) {
  RecordingServer server({"--mode", "refuse"});
  BoxAnswerer boxes;
  EXPECT_EQ(ListGroups(), std::string(2048, ' '));
  std::vector<AnsweredBox> answered = boxes.Stop();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(answered[0].title, "DDE Message");
  EXPECT_EQ(answered[0].text, "Negative Acknowledge");
  EXPECT_TRUE(answered[0].stop_icon);
  EXPECT_EQ(server.ConversationsOnceClosed(), (std::vector<std::string>{"OPEN", "CLOSE"}));
}

TEST_F(ProgManDDETest, DataThatIsNotTextIsRefusedAndLeavesTheBufferAsItWas) {
  RecordingServer server({"--mode", "other-format"});
  BoxAnswerer boxes;
  EXPECT_EQ(ListGroups(), std::string(2048, ' '));
  EXPECT_TRUE(boxes.Stop().empty());
  EXPECT_EQ(server.ConversationsOnceClosed(),
            (std::vector<std::string>{"OPEN", "ACK NEGATIVE", "CLOSE"}));
}

TEST_F(ProgManDDETest, ARefusedExecuteEndsTheCallLikeAnAcceptedOne) {
  RecordingServer server({"--mode", "refuse"});
  BoxAnswerer boxes;
  Call(5, "C:\\A\\B.EXE\",\"Title");
  EXPECT_EQ(server.Records(), std::vector<std::string>{"[AddItem(\"C:\\A\\B.EXE\",\"Title\")]"});
  EXPECT_EQ(server.ConversationsOnceClosed(), (std::vector<std::string>{"OPEN", "CLOSE"}));
  EXPECT_TRUE(boxes.Stop().empty());
}

// A server that never answers, or never replies to the terminate, holds the call no longer
// than the documented waits.
TEST_F(ProgManDDETest, ASilentServerHoldsTheCallOnlyForTheWait) {
  RecordingServer server({"--mode", "silent"});
  DWORD start = ::GetTickCount();
  Call(3, "Tarn Ridge");
  EXPECT_EQ(ListGroups(), std::string(2048, ' '));
  EXPECT_LT(::GetTickCount() - start, 2 * kLongestCallMilliseconds);
  EXPECT_EQ(server.Records(),
            (std::vector<std::string>{"[CreateGroup(\"Tarn Ridge\",1)]", "REQUEST Groups"}));
  EXPECT_EQ(server.ConversationsOnceClosed(),
            (std::vector<std::string>{"OPEN", "CLOSE", "OPEN", "CLOSE"}));
}

TEST_F(ProgManDDETest, AServerThatNeverRepliesToTheTerminateHoldsTheCallOnlyForTheWait) {
  RecordingServer server({"--ignore-terminate"});
  DWORD start = ::GetTickCount();
  Call(4, "Tarn Ridge");
  EXPECT_LT(::GetTickCount() - start, kLongestCallMilliseconds);
  EXPECT_EQ(server.Records(), std::vector<std::string>{"[CreateGroup(\"Tarn Ridge\",0)]"});
}

// Two servers answer besides the shell's: only the first is given the command, and each is
// let go.
TEST_F(ProgManDDETest, OnlyTheFirstServerToAnswerIsGivenTheCommand) {
  RecordingServer first;
  RecordingServer second;
  Call(3, "Tarn Ridge");
  std::vector<std::string> records_of_both = first.Records();
  for (const std::string& line : second.Records()) records_of_both.push_back(line);
  EXPECT_EQ(records_of_both, std::vector<std::string>{"[CreateGroup(\"Tarn Ridge\",1)]"});
  EXPECT_EQ(first.ConversationsOnceClosed(), (std::vector<std::string>{"OPEN", "CLOSE"}));
  EXPECT_EQ(second.ConversationsOnceClosed(), (std::vector<std::string>{"OPEN", "CLOSE"}));
}

// The caller's own quit, posted before the call, is not lost to the call's message loop.
TEST_F(ProgManDDETest, TheCallersQuitIsGivenBack) {
  RecordingServer server;
  ::PostQuitMessage(7);
  Call(3, "Tarn Ridge");
  MSG message{};
  ASSERT_TRUE(::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
  EXPECT_EQ(server.Records(), std::vector<std::string>{"[CreateGroup(\"Tarn Ridge\",1)]"});
}

// The shell's own server: its group list, names each ended by CR LF, and a group made by
// command 3 in it afterwards.
TEST_F(ProgManDDETest, TheShellsServerListsTheGroupsACallCreated) {
  std::string before = Terminated(ListGroups());
  ASSERT_FALSE(before.empty()) << "the shell gave no group list";
  EXPECT_TRUE(before.ends_with("\r\n")) << before;
  EXPECT_NE(before.find("StartUp\r\n"), std::string::npos) << before;
  EXPECT_EQ(before.find("Tarn Ridge Helper\r\n"), std::string::npos);
  Call(3, "Tarn Ridge Helper");
  EXPECT_NE(Terminated(ListGroups()).find("Tarn Ridge Helper\r\n"), std::string::npos);
}

// Wine's shell answers "PROGMAN" on every desktop of the test bed, but a window station of
// the test's own has no server at all: the broadcast finds nobody, and the call ends at once
// rather than after the wait for an answer.
TEST_F(ProgManDDETest, WithNoServerTheCallEndsAtOnce) {
  HWINSTA station = ::CreateWindowStationA("ProgManDDETest", 0, GENERIC_ALL, nullptr);
  ASSERT_TRUE(station && ::SetProcessWindowStation(station)) << "error " << ::GetLastError();
  HDESK desktop = ::CreateDesktopA("Empty", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  ASSERT_TRUE(desktop && ::SetThreadDesktop(desktop)) << "error " << ::GetLastError();
  DWORD start = ::GetTickCount();
  EXPECT_EQ(ListGroups(), std::string(2048, ' '));
  Call(3, "Tarn Ridge");
  EXPECT_LT(::GetTickCount() - start, kAnswerWaitMilliseconds);
}

}  // namespace
}  // namespace testing_support
