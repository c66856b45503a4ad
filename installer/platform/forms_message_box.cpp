// Message boxes, answered by a person or by the stand-in. A stand-in's answer presses the real
// box, so the box is on the screen (and in a screenshot) as it would be for a person.

#include <utility>

#include "installer/platform/forms.h"
#include "installer/platform/forms_internal.h"
#include "installer/platform/windows_services.h"

namespace forms {

using namespace internal;

namespace {

bool IsButtonOf(unsigned flags, int answer) {
  switch (flags & MB_TYPEMASK) {
    case MB_OK: return answer == IDOK;
    case MB_OKCANCEL: return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE: return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO: return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL: return answer == IDRETRY || answer == IDCANCEL;
  }
  return false;
}

// The box that is up is the enabled one: a box shown over another disables it.
BOOL CALLBACK FindShownMessageBox(HWND window, LPARAM found) {
  char class_name[16] = {};
  GetClassNameA(window, class_name, sizeof class_name);
  if (lstrcmpA(class_name, "#32770") != 0 || !IsWindowVisible(window) || !IsWindowEnabled(window))
    return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Each tick until the box is there; the timer ends with the box. The first tick comes after the
// stand-in's display time, so the box stays up that long to be seen.
void CALLBACK PressStandInAnswer(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindShownMessageBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  if (HWND button = GetDlgItem(box, State().box_answer)) SendMessageA(button, BM_CLICK, 0, 0);
}

class StandInAnswer {
 public:
  explicit StandInAnswer(int answer) : previous_(std::exchange(State().box_answer, answer)) {}
  ~StandInAnswer() { State().box_answer = previous_; }
  StandInAnswer(const StandInAnswer&) = delete;
  StandInAnswer& operator=(const StandInAnswer&) = delete;

 private:
  int previous_;
};

}  // namespace

int ShowMessageBox(const std::string& text, const std::string& title, unsigned flags) {
  const MessageBoxRequest request{text, title, flags};
  StandIn* stand_in = State().stand_in;
  std::optional<int> given = stand_in ? stand_in->AnswerFor(request) : std::nullopt;
  // The box disables every window of the program while it is up.
  auto show = [&] {
    return platform::Services().MessageBoxA(nullptr, text.c_str(), title.c_str(), flags | MB_TASKMODAL);
  };
  int answer;
  if (given) {
    if (!IsButtonOf(flags, *given))
      FailArgument("the answer " + std::to_string(*given) + " is no button of the message box '" +
                   title + "': " + text);
    StandInAnswer pressing(*given);
    ThreadTimer press(stand_in->DisplayMilliseconds(), PressStandInAnswer);
    answer = show();
  } else {
    answer = show();
  }
  if (answer == 0) Fail("the message box '" + title + "' could not be shown: " + text);
  if (stand_in) stand_in->Answered(request, answer);
  return answer;
}

}  // namespace forms
