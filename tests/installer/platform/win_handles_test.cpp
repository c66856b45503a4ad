// The handle owners: put() for APIs that fill in a handle, and closing that keeps the
// thread's last error for the caller about to report it.
#include "installer/platform/win_handles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

namespace platform {
namespace {

// A handle that counts how often it was closed; closing sets the thread's last error, as a
// close that fails does.
struct CountedTraits {
  static int* Invalid() { return nullptr; }
  static bool IsValid(int* closings) { return closings != nullptr; }
  static void Close(int* closings) {
    ++*closings;
    ::SetLastError(ERROR_INVALID_HANDLE);
  }
};
using CountedOwner = UniqueOwner<int*, CountedTraits>;

TEST(UniqueOwnerTest, PutClosesTheHeldHandleAndTakesTheOneFilledIn) {
  int first = 0;
  int second = 0;
  {
    CountedOwner owner(&first);
    int** slot = owner.put();
    EXPECT_EQ(first, 1) << "the held handle is closed before the slot is handed out";
    EXPECT_EQ(*slot, nullptr);
    *slot = &second;
    EXPECT_EQ(owner.get(), &second);
    EXPECT_EQ(second, 0);
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

TEST(UniqueOwnerTest, PutServesAnApiThatOpensAHandle) {
  UniqueRegKey key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, key.put()), ERROR_SUCCESS);
  EXPECT_TRUE(key);
  DWORD subkeys = 0;
  EXPECT_EQ(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
}

TEST(UniqueOwnerTest, ClosingKeepsTheThreadsLastError) {
  struct Case {
    const char* how;
    std::function<void(CountedOwner&, int* other)> close;
  };
  const Case cases[] = {
      {"reset", [](CountedOwner& owner, int*) { owner.reset(); }},
      {"reset to another", [](CountedOwner& owner, int* other) { owner.reset(other); }},
      {"put", [](CountedOwner& owner, int*) { owner.put(); }},
      {"moved onto", [](CountedOwner& owner, int* other) { owner = CountedOwner(other); }},
      {"going out of scope", [](CountedOwner& owner, int*) { CountedOwner leaving(owner.release()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    int closings = 0;
    int other = 0;
    CountedOwner owner(&closings);
    ::SetLastError(ERROR_DISK_FULL);
    c.close(owner, &other);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(closings, 1);
  }
}

}  // namespace
}  // namespace platform
