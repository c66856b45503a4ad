// ProgManDDE: one short DDE conversation with whatever answers as Program Manager (service and
// topic "PROGMAN"), held by a hidden client window on the calling thread: open, one request or
// one execute, close.

#include <dde.h>
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "helperlib/insthelp.h"
#include "helperlib/progman_commands.h"
#include "installer/platform/win_handles.h"

namespace {

using helperlib::ProgManExchange;

constexpr char kClientClass[] = "Noname";
constexpr char kProgMan[] = "PROGMAN";
constexpr char kGroupsItem[] = "Groups";
constexpr UINT kStartMessage = WM_USER + 1;
constexpr UINT_PTR kWaitTimer = 1;
// How long the client waits for the server's answer, and then for its reply to our
// terminate: a server that never answers must not hold the caller for ever.
constexpr UINT kWaitMilliseconds = 10000;
constexpr WORD kPositiveAck = 0x8000;
constexpr WORD kNegativeAck = 0;

// The conversation's stage; the numbers are the commands that lead to each exchange.
enum class Stage {
  kOpening = 1,
  kWaitingForGroups = 2,
  kCreatingCommonGroup = 3,
  kCreatingPersonalGroup = 4,
  kAddingItem = 5,
  kClosing,
};

struct Conversation {
  LPSTR buffer = nullptr;
  LONG command = 0;
  helperlib::ProgManPlan plan;
  std::string text;
  HWND client = nullptr;
  HWND server = nullptr;
  Stage stage = Stage::kOpening;
  bool initiating = false;
  bool terminate_posted = false;
  bool ended = false;
  bool client_destroyed = false;
  platform::UniqueGlobal execute_commands;
};

// The call's message loop runs until the quit posted here.
void End(Conversation& c) {
  ::KillTimer(c.client, kWaitTimer);
  if (c.ended) return;
  c.ended = true;
  ::PostQuitMessage(0);
}

// Posts our terminate, once; false when it could not be posted.
bool PostTerminate(Conversation& c) {
  if (c.terminate_posted) return true;
  c.terminate_posted = true;
  return ::PostMessageA(c.server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(c.client), 0);
}

// Ends the call without waiting any longer, letting the server go first.
void GiveUp(Conversation& c) {
  if (c.server) PostTerminate(c);
  End(c);
}

// Arms (or re-arms) the bound on the wait for the server; without a timer the wait could not
// be bounded, so the call ends.
void WaitForServer(Conversation& c) {
  if (!::SetTimer(c.client, kWaitTimer, kWaitMilliseconds, nullptr)) GiveUp(c);
}

// Closes the conversation: our terminate, then a bounded wait for the server's reply.
void Close(Conversation& c) {
  c.stage = Stage::kClosing;
  if (!PostTerminate(c)) {
    End(c);
    return;
  }
  WaitForServer(c);
}

// A box owned by the client window. The wait is suspended meanwhile: the box's own message
// loop would otherwise serve the timer and end the call under it.
void ShowBox(Conversation& c, const char* text, const char* title, UINT icon) {
  ::KillTimer(c.client, kWaitTimer);
  ::MessageBoxA(c.client, text, title, MB_OK | icon);
}

void PostAck(Conversation& c, WORD status, ATOM item) {
  LPARAM packed = ::PackDDElParam(WM_DDE_ACK, status, item);
  if (packed && ::PostMessageA(c.server, WM_DDE_ACK, reinterpret_cast<WPARAM>(c.client), packed))
    return;
  if (packed) ::FreeDDElParam(WM_DDE_ACK, packed);
  ::GlobalDeleteAtom(item);
}

void RequestGroups(Conversation& c) {
  c.stage = Stage::kWaitingForGroups;
  ATOM groups = ::GlobalAddAtomA(kGroupsItem);
  if (!groups) {
    ShowBox(c, "WM_DDE_REQUEST", "Error", 0);
    Close(c);
    return;
  }
  if (!::PostMessageA(c.server, WM_DDE_REQUEST, reinterpret_cast<WPARAM>(c.client),
                      MAKELPARAM(CF_TEXT, groups))) {
    ::GlobalDeleteAtom(groups);
    ShowBox(c, "Post message WM_DDE_REQUEST", "Error", 0);
    Close(c);
    return;
  }
  WaitForServer(c);
}

void PostExecute(Conversation& c) {
  c.stage = static_cast<Stage>(c.command);
  const std::string& commands = c.plan.execute_command;
  c.execute_commands.reset(::GlobalAlloc(GMEM_DDESHARE | GMEM_FIXED, commands.size() + 1));
  void* memory = c.execute_commands ? ::GlobalLock(c.execute_commands.get()) : nullptr;
  if (!memory) {
    Close(c);
    return;
  }
  std::memcpy(memory, commands.c_str(), commands.size() + 1);
  ::GlobalUnlock(c.execute_commands.get());
  LPARAM packed =
      ::PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(c.execute_commands.get()));
  if (!::PostMessageA(c.server, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(c.client), packed)) {
    ::FreeDDElParam(WM_DDE_EXECUTE, packed);
    Close(c);
    return;
  }
  WaitForServer(c);
}

void Start(Conversation& c) {
  switch (c.plan.exchange) {
    case ProgManExchange::kNone:
      End(c);
      return;
    case ProgManExchange::kRefuseQuote: {
      std::string text =
          "This text cannot be sent to Program Manager because it holds a double quote:\n\n" +
          c.text;
      ShowBox(c, text.c_str(), "Error", MB_ICONSTOP);
      End(c);
      return;
    }
    case ProgManExchange::kRequestGroups:
    case ProgManExchange::kExecute:
      break;
  }
  // A name that gave no atom would match every service and topic, so both must be made.
  ATOM service = ::GlobalAddAtomA(kProgMan);
  ATOM topic = ::GlobalAddAtomA(kProgMan);
  if (service && topic) {
    c.initiating = true;
    ::SendMessageA(HWND_BROADCAST, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(c.client),
                   MAKELPARAM(service, topic));
    c.initiating = false;
  }
  if (service) ::GlobalDeleteAtom(service);
  if (topic) ::GlobalDeleteAtom(topic);
  // Only once the broadcast is over: a box shown while a server's acknowledgement is being
  // sent would hold that server, often the shell itself, until the box is closed.
  if (!c.server) {
    End(c);
  } else if (c.plan.exchange == ProgManExchange::kRequestGroups) {
    RequestGroups(c);
  } else {
    PostExecute(c);
  }
}

// The acknowledgement of our initiate carries the server's own atoms, not a packed parameter.
// The first server to answer is the conversation's; any other is let go at once.
void OnInitiateAck(Conversation& c, HWND sender, LPARAM atoms) {
  ::GlobalDeleteAtom(LOWORD(atoms));
  ::GlobalDeleteAtom(HIWORD(atoms));
  if (c.server) {
    ::PostMessageA(sender, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(c.client), 0);
    return;
  }
  c.server = sender;
}

void OnAck(Conversation& c, HWND sender, LPARAM packed) {
  if (c.initiating) {
    OnInitiateAck(c, sender, packed);
    return;
  }
  if (sender != c.server) return;
  UINT_PTR status = 0, value = 0;
  ::UnpackDDElParam(WM_DDE_ACK, packed, &status, &value);
  ::FreeDDElParam(WM_DDE_ACK, packed);
  switch (c.stage) {
    case Stage::kWaitingForGroups:
      // An acknowledgement in place of the data: the request was refused.
      ::GlobalDeleteAtom(static_cast<ATOM>(value));
      ShowBox(c, "Negative Acknowledge", "DDE Message", MB_ICONSTOP);
      Close(c);
      return;
    case Stage::kCreatingCommonGroup:
    case Stage::kCreatingPersonalGroup:
    case Stage::kAddingItem:
      // Positive or negative alike: whether the server carried the command out is for the
      // caller to find out.
      c.execute_commands.reset();
      Close(c);
      return;
    case Stage::kOpening:
    case Stage::kClosing:
      return;
  }
}

void OnData(Conversation& c, HWND sender, LPARAM packed) {
  if (sender != c.server || c.stage != Stage::kWaitingForGroups) return;
  UINT_PTR handle = 0, item = 0;
  ::UnpackDDElParam(WM_DDE_DATA, packed, &handle, &item);
  ::FreeDDElParam(WM_DDE_DATA, packed);
  HGLOBAL data = reinterpret_cast<HGLOBAL>(handle);
  auto* contents = data ? static_cast<DDEDATA*>(::GlobalLock(data)) : nullptr;
  const SIZE_T size = contents ? ::GlobalSize(data) : 0;
  if (!contents || size < offsetof(DDEDATA, Value) || contents->cfFormat != CF_TEXT) {
    if (contents) ::GlobalUnlock(data);
    PostAck(c, kNegativeAck, static_cast<ATOM>(item));
    Close(c);
    return;
  }
  std::string_view list = helperlib::GroupListForBuffer(
      {reinterpret_cast<const char*>(contents->Value), size - offsetof(DDEDATA, Value)});
  std::memcpy(c.buffer, list.data(), list.size());
  c.buffer[list.size()] = '\0';
  const bool ack_requested = contents->fAckReq;
  const bool release = contents->fRelease;
  if (ack_requested) {
    PostAck(c, kPositiveAck, static_cast<ATOM>(item));
  } else {
    ::GlobalDeleteAtom(static_cast<ATOM>(item));
  }
  ::GlobalUnlock(data);
  if (release) ::GlobalFree(data);
  Close(c);
}

// The server's terminate: its reply to ours, or its own end of the conversation, which is
// answered with ours. The terminates of servers let go during the initiate are no concern.
void OnTerminate(Conversation& c, HWND sender) {
  if (!c.server || sender != c.server) return;
  PostTerminate(c);
  End(c);
}

LRESULT HandleMessage(Conversation& c, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND sender = reinterpret_cast<HWND>(wparam);
  switch (message) {
    case kStartMessage:
      Start(c);
      return 0;
    case WM_DDE_ACK:
      OnAck(c, sender, lparam);
      return 0;
    case WM_DDE_DATA:
      OnData(c, sender, lparam);
      return 0;
    case WM_DDE_TERMINATE:
      OnTerminate(c, sender);
      return 0;
    case WM_TIMER:
      if (wparam != kWaitTimer) break;
      GiveUp(c);
      return 0;
    case WM_DESTROY:
      c.client_destroyed = true;
      End(c);
      return 0;
  }
  return ::DefWindowProcA(c.client, message, wparam, lparam);
}

LRESULT CALLBACK ClientWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* conversation = reinterpret_cast<Conversation*>(::GetWindowLongA(window, GWL_USERDATA));
  if (!conversation) return ::DefWindowProcA(window, message, wparam, lparam);
  try {
    return HandleMessage(*conversation, message, wparam, lparam);
  } catch (...) {
    End(*conversation);
    return 0;
  }
}

// Registered for each call and unregistered after it: a class left behind would keep this
// library's window procedure after the library is unloaded. A class of that name that exists
// already is used as it is.
class ClientClass {
 public:
  explicit ClientClass(HINSTANCE instance) : instance_(instance) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = ClientWindowProc;
    window_class.hInstance = instance;
    window_class.hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
    window_class.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    window_class.lpszClassName = kClientClass;
    registered_ = ::RegisterClassA(&window_class) != 0;
  }
  ClientClass(const ClientClass&) = delete;
  ClientClass& operator=(const ClientClass&) = delete;
  ~ClientClass() {
    if (registered_) ::UnregisterClassA(kClientClass, instance_);
  }

 private:
  HINSTANCE instance_;
  bool registered_;
};

void HoldConversation(Conversation& c) {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  ClientClass client_class(instance);
  platform::UniqueWindow client(
      ::CreateWindowExA(0, kClientClass, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr));
  if (!client) return;
  c.client = client.get();
  ::SetLastError(0);
  if (!::SetWindowLongA(client.get(), GWL_USERDATA, reinterpret_cast<LONG>(&c)) &&
      ::GetLastError() != 0)
    return;

  ::SendMessageA(client.get(), kStartMessage, static_cast<WPARAM>(c.command), 0);
  MSG message{};
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
  // The loop ended on a quit that is not ours: the caller's own, given back once the
  // conversation is let go.
  const bool caller_quit = !c.ended && message.message == WM_QUIT;
  ::KillTimer(client.get(), kWaitTimer);
  if (c.server) PostTerminate(c);
  c.execute_commands.reset();
  if (c.client_destroyed) {
    client.release();
  } else {
    ::SetWindowLongA(client.get(), GWL_USERDATA, 0);
    client.reset();
  }
  if (caller_quit) ::PostQuitMessage(static_cast<int>(message.wParam));
}

}  // namespace

extern "C" LONG WINAPI ProgManDDE(LONG command, LPSTR buffer, LONG) {
  if (!buffer) return 0;
  try {
    // Only an execute's text is read: command 2's buffer is output, its blanks no text.
    std::string_view text = helperlib::ProgManCommandReadsText(command) ? buffer : "";
    Conversation conversation;
    conversation.buffer = buffer;
    conversation.command = command;
    conversation.plan = helperlib::PlanProgManCall(command, text);
    conversation.text = text;
    HoldConversation(conversation);
  } catch (...) {
  }
  return 0;
}
