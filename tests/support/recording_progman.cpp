// A stand-in for Program Manager's DDE server (service "PROGMAN", topic "PROGMAN") that writes
// down what its clients ask of it. Its window is top-level, hidden and topmost, so that an
// initiate broadcast reaches it before the shell's own server: a client that takes the first
// server to answer talks to this one.
//
// Usage: recording_progman [options]
//   --record FILE         each execute's command text is appended to FILE as one line, and each
//                         request as the line "REQUEST <item>"; every line is on disk at once
//   --conversations FILE  the conversation's course is appended to FILE, one line each:
//                         "OPEN" (an initiate acknowledged), "ACK POSITIVE" or "ACK NEGATIVE"
//                         (the client's acknowledgement of our data), "CLOSE" (the client's
//                         terminate)
//   --mode MODE           answer (default): executes acknowledged positively, the "Groups"
//                           request (text format) answered with the --groups text, any other
//                           request refused;
//                         silent: the initiate is acknowledged, then no request or execute
//                           is ever answered;
//                         refuse: executes and requests acknowledged negatively;
//                         other-format: the "Groups" request answered with data that claims a
//                           format other than text; executes as in answer
//   --groups TEXT         the group list, "|" standing for CR LF (default "Accessories|Main|");
//                         the data asks the client for an acknowledgement
//   --ignore-terminate    the client's terminate is recorded but never answered
//   --ready FILE          written once the window exists: a client may start then
//   --lifetime SECONDS    ends by itself after this long (default 60); it also ends on WM_CLOSE
//                         to its window or WM_QUIT to its thread

#include <dde.h>
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum class Mode { kAnswer, kSilent, kRefuse, kOtherFormat };

struct Options {
  std::string record;
  std::string conversations;
  Mode mode = Mode::kAnswer;
  std::string groups = "Accessories\r\nMain\r\n";
  bool ignore_terminate = false;
  std::string ready;
  UINT lifetime_seconds = 60;
};

Options options;
constexpr UINT_PTR kLifetimeTimer = 1;

void AppendLine(const std::string& path, const std::string& line) {
  if (path.empty()) return;
  HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string bytes = line + "\r\n";
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string AtomName(ATOM atom) {
  char name[256] = {};
  UINT length = GlobalGetAtomNameA(atom, name, sizeof name);
  return std::string(name, length);
}

// No atom matches any name, as in an initiate for every service.
bool Names(ATOM atom, const char* name) {
  return atom == 0 || lstrcmpiA(AtomName(atom).c_str(), name) == 0;
}

void PostAck(HWND self, HWND client, WORD status, UINT_PTR value) {
  LPARAM packed = PackDDElParam(WM_DDE_ACK, status, value);
  if (!PostMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(self), packed))
    FreeDDElParam(WM_DDE_ACK, packed);
}

void OnInitiate(HWND self, HWND client, LPARAM atoms) {
  if (!Names(LOWORD(atoms), "PROGMAN") || !Names(HIWORD(atoms), "PROGMAN")) return;
  AppendLine(options.conversations, "OPEN");
  SendMessageA(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(self),
               MAKELPARAM(GlobalAddAtomA("PROGMAN"), GlobalAddAtomA("PROGMAN")));
}

void SendData(HWND self, HWND client, ATOM item, short format) {
  const std::string& text = options.groups;
  HGLOBAL data =
      GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, offsetof(DDEDATA, Value) + text.size() + 1);
  auto* contents = data ? static_cast<DDEDATA*>(GlobalLock(data)) : nullptr;
  if (!contents) {
    if (data) GlobalFree(data);
    GlobalDeleteAtom(item);
    return;
  }
  std::memset(contents, 0, offsetof(DDEDATA, Value));
  contents->fResponse = 1;
  contents->fRelease = 1;
  contents->fAckReq = 1;
  contents->cfFormat = format;
  std::memcpy(contents->Value, text.c_str(), text.size() + 1);
  GlobalUnlock(data);
  LPARAM packed = PackDDElParam(WM_DDE_DATA, reinterpret_cast<UINT_PTR>(data), item);
  if (!PostMessageA(client, WM_DDE_DATA, reinterpret_cast<WPARAM>(self), packed)) {
    FreeDDElParam(WM_DDE_DATA, packed);
    GlobalFree(data);
    GlobalDeleteAtom(item);
  }
}

void OnRequest(HWND self, HWND client, LPARAM request) {
  const auto format = static_cast<short>(LOWORD(request));
  const ATOM item = HIWORD(request);
  AppendLine(options.record, "REQUEST " + AtomName(item));
  const bool groups = lstrcmpiA(AtomName(item).c_str(), "Groups") == 0 && format == CF_TEXT;
  switch (options.mode) {
    case Mode::kSilent:
      GlobalDeleteAtom(item);
      return;
    case Mode::kAnswer:
    case Mode::kOtherFormat:
      if (groups) {
        SendData(self, client, item, options.mode == Mode::kAnswer ? CF_TEXT : CF_OEMTEXT);
        return;
      }
      [[fallthrough]];
    case Mode::kRefuse:
      PostAck(self, client, 0, item);
      return;
  }
}

void OnExecute(HWND self, HWND client, LPARAM packed) {
  UINT_PTR unused = 0, handle = 0;
  UnpackDDElParam(WM_DDE_EXECUTE, packed, &unused, &handle);
  HGLOBAL commands = reinterpret_cast<HGLOBAL>(handle);
  if (const char* text = commands ? static_cast<const char*>(GlobalLock(commands)) : nullptr) {
    const SIZE_T size = GlobalSize(commands);
    const void* end = std::memchr(text, '\0', size);
    std::string line(text, end ? static_cast<const char*>(end) - text : size);
    GlobalUnlock(commands);
    AppendLine(options.record, line);
  }
  if (options.mode == Mode::kSilent) return;
  PostAck(self, client, options.mode == Mode::kRefuse ? 0 : 0x8000, handle);
}

void OnClientAck(LPARAM packed) {
  UINT_PTR status = 0, item = 0;
  UnpackDDElParam(WM_DDE_ACK, packed, &status, &item);
  FreeDDElParam(WM_DDE_ACK, packed);
  GlobalDeleteAtom(static_cast<ATOM>(item));
  AppendLine(options.conversations, (status & 0x8000) ? "ACK POSITIVE" : "ACK NEGATIVE");
}

LRESULT CALLBACK ServerProc(HWND self, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND client = reinterpret_cast<HWND>(wparam);
  switch (message) {
    case WM_DDE_INITIATE:
      OnInitiate(self, client, lparam);
      return 0;
    case WM_DDE_REQUEST:
      OnRequest(self, client, lparam);
      return 0;
    case WM_DDE_EXECUTE:
      OnExecute(self, client, lparam);
      return 0;
    case WM_DDE_ACK:
      OnClientAck(lparam);
      return 0;
    case WM_DDE_TERMINATE:
      AppendLine(options.conversations, "CLOSE");
      if (!options.ignore_terminate)
        PostMessageA(client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(self), 0);
      return 0;
    case WM_TIMER:
      if (wparam == kLifetimeTimer) DestroyWindow(self);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(self, message, wparam, lparam);
}

bool ReadOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--ignore-terminate") {
      options.ignore_terminate = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string value = argv[++i];
    if (name == "--record") {
      options.record = value;
    } else if (name == "--conversations") {
      options.conversations = value;
    } else if (name == "--ready") {
      options.ready = value;
    } else if (name == "--lifetime") {
      options.lifetime_seconds = static_cast<UINT>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (name == "--groups") {
      options.groups.clear();
      for (char c : value) options.groups += c == '|' ? std::string("\r\n") : std::string(1, c);
    } else if (name == "--mode") {
      if (value == "answer")
        options.mode = Mode::kAnswer;
      else if (value == "silent")
        options.mode = Mode::kSilent;
      else if (value == "refuse")
        options.mode = Mode::kRefuse;
      else if (value == "other-format")
        options.mode = Mode::kOtherFormat;
      else
        return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ReadOptions(argc, argv)) {
    fputs(
        "usage: recording_progman [--record FILE] [--conversations FILE] [--mode "
        "answer|silent|refuse|other-format] [--groups TEXT] [--ignore-terminate] "
        "[--ready FILE] [--lifetime SECONDS]\n",
        stderr);
    return 2;
  }
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = ServerProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = "RecordingProgman";
  if (!RegisterClassA(&window_class)) return 1;
  HWND self = CreateWindowExA(WS_EX_TOPMOST, "RecordingProgman", "Recording Program Manager",
                              WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!self || !SetTimer(self, kLifetimeTimer, options.lifetime_seconds * 1000, nullptr)) return 1;
  AppendLine(options.ready, "ready");
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
