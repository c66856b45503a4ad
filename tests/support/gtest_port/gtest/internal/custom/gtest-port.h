// GoogleTest's own settings for this project's Windows build, found before the library's
// empty default of the same name. The Windows binaries use the compiler's win32 thread model,
// which has no std::mutex or std::condition_variable, and GoogleTest's Notification (for its
// own threads) is built from them; a Windows event does the same job.
#ifndef INSTMAIN_TESTS_GTEST_CUSTOM_PORT_H_
#define INSTMAIN_TESTS_GTEST_CUSTOM_PORT_H_

#ifdef _WIN32
#include <windows.h>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : event_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  ~Notification() { ::CloseHandle(event_); }

  void Notify() { ::SetEvent(event_); }
  void WaitForNotification() { ::WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace internal
}  // namespace testing
#endif

#endif
