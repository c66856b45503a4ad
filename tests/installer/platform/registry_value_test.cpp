// Registry values read in two queries, the size first: every type's data as stored, texts up
// to their NUL, and the registry's error when the value cannot be had.
#include "installer/platform/registry_value.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"

namespace platform {
namespace {

// A key of this process's own under HKEY_CURRENT_USER, deleted at the end.
class ScratchKey {
 public:
  // The process id in the name keeps test processes that run at the same time out of each other's
  // values. RegCreateKeyA also makes the parent keys that are not there yet.
  ScratchKey() : name_("Software\\InstallerTests\\Values" + std::to_string(GetCurrentProcessId())) {
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, name_.c_str(), key_.put()), ERROR_SUCCESS);
  }
  ~ScratchKey() {
    // The handle closes first because a deleted key stays until its last handle is closed.
    // RegDeleteKeyA refuses a key that has subkeys, so tests may put only values here.
    key_.reset();
    RegDeleteKeyA(HKEY_CURRENT_USER, name_.c_str());
  }
  HKEY get() const { return key_.get(); }
  void Set(const char* name, DWORD type, const std::string& data) const {
    // The size is passed as given and nothing is added, so a text's terminating NUL must already
    // be in the data.
    EXPECT_EQ(RegSetValueExA(key_.get(), name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS)
        << name;
  }

 private:
  std::string name_;
  UniqueRegKey key_;
};

TEST(QueryRegistryValueTest, ReadsEveryTypeAsStoredAndTextsUpToTheirNul) {
  ScratchKey key;
  struct Case {
    const char* name;
    DWORD type;
    std::string stored;
    LONG text_result;
    std::string text;
  };
  // The lengths are spelled out because a std::string made from a bare literal stops at its first
  // NUL. "first\0second\0" is 5 + 1 + 6 + 1 = 13 bytes: the raw query must return all 13, the text
  // query only "first".
  const Case cases[] = {
      {"Text", REG_SZ, std::string("C:\\QUILLORA\0", 12), ERROR_SUCCESS, "C:\\QUILLORA"},
      {"Empty", REG_SZ, std::string("\0", 1), ERROR_SUCCESS, ""},
      {"Text after the NUL", REG_SZ, std::string("first\0second\0", 13), ERROR_SUCCESS, "first"},
      {"Long", REG_SZ, std::string(5000, 'x') + '\0', ERROR_SUCCESS, std::string(5000, 'x')},
      {"Binary", REG_BINARY, std::string("\x01\0\x02", 3), ERROR_UNSUPPORTED_TYPE, "untouched"},
      {"Nothing", REG_BINARY, "", ERROR_UNSUPPORTED_TYPE, "untouched"},
      {"Count", REG_DWORD, std::string("\x03\0\0\0", 4), ERROR_UNSUPPORTED_TYPE, "untouched"},
      {"Expandable", REG_EXPAND_SZ, std::string("%WINDIR%\0", 9), ERROR_UNSUPPORTED_TYPE,
       "untouched"},
  };
  for (const Case& c : cases) key.Set(c.name, c.type, c.stored);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 0;
    // For "Nothing" the stored data is empty, so this text must be replaced by an empty one, not
    // merely left alone.
    std::string data = "untouched";
    EXPECT_EQ(QueryRegistryValue(key.get(), c.name, type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.stored);
    // Only REG_SZ counts as text. The other types, REG_EXPAND_SZ among them, must be refused
    // without changing this string.
    std::string text = "untouched";
    EXPECT_EQ(QueryRegistryString(key.get(), c.name, text), c.text_result);
    EXPECT_EQ(text, c.text);
  }
}

TEST(QueryRegistryValueTest, AValueThatCannotBeReadGivesTheRegistryErrorAndLeavesTheResult) {
  ScratchKey key;
  // Between the two queries the value grows, or the second query fails on its own.
  int calls = 0;
  const RegistryValueQuery grows = [&](HKEY k, LPCSTR name, LPDWORD reserved, LPDWORD type,
                                       LPBYTE data, LPDWORD size) {
    // The size query sees the 6 bytes of "short"; before the data query the value becomes 16
    // bytes, so a buffer of the first size gets ERROR_MORE_DATA.
    if (++calls == 2) key.Set("Text", REG_SZ, std::string("much longer now\0", 16));
    return ::RegQueryValueExA(k, name, reserved, type, data, size);
  };
  const RegistryValueQuery second_fails = [&](HKEY k, LPCSTR name, LPDWORD reserved,
                                              LPDWORD type, LPBYTE data, LPDWORD size) {
    // A null buffer marks the size query, which goes through; only the query for the data is
    // refused.
    return data ? ERROR_ACCESS_DENIED : ::RegQueryValueExA(k, name, reserved, type, data, size);
  };
  struct Case {
    const char* what;
    const char* name;
    const RegistryValueQuery& query;
    LONG error;
  };
  const RegistryValueQuery api = ::RegQueryValueExA;
  const Case cases[] = {
      {"no such value", "Missing", api, ERROR_FILE_NOT_FOUND},
      {"grown between the queries", "Text", grows, ERROR_MORE_DATA},
      {"second query refused", "Text", second_fails, ERROR_ACCESS_DENIED},
  };
  // Must run before each read. After one read calls is 2 and the value already has 16 bytes, so a
  // second read would start at call 3, see no growth and succeed.
  auto fresh = [&] {
    calls = 0;
    key.Set("Text", REG_SZ, std::string("short\0", 6));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // The stored value is REG_SZ, so a type that is still 77 shows that nothing from the
    // successful size query reached the caller.
    DWORD type = 77;
    std::string data = "untouched";
    EXPECT_EQ(QueryRegistryValue(key.get(), c.name, type, data, c.query), c.error);
    EXPECT_EQ(type, 77u);
    EXPECT_EQ(data, "untouched");
    fresh();
    std::string text = "untouched";
    EXPECT_EQ(QueryRegistryString(key.get(), c.name, text, c.query), c.error);
    EXPECT_EQ(text, "untouched");
  }
}

TEST(QueryRegistryValueTest, GoesThroughTheServicesTableWhenGivenItsEntry) {
  ScratchKey key;
  key.Set("Text", REG_SZ, std::string("from the registry\0", 18));
  // The table's entry refuses while the API still works, so the result tells which of the two was
  // called.
  Replaced<&WindowsServices::RegQueryValueExA> refused(
      [](HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) -> LONG { return ERROR_ACCESS_DENIED; });
  std::string text;
  EXPECT_EQ(QueryRegistryString(key.get(), "Text", text, Services().RegQueryValueExA),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(QueryRegistryString(key.get(), "Text", text), ERROR_SUCCESS)
      << "without the entry, the API itself answers";
  EXPECT_EQ(text, "from the registry");
}

}  // namespace
}  // namespace platform
