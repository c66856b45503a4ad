// The registry layer on Wine's real registry: full key names, logged keys and values in a
// real install log, failures made through the services table, and the App Paths entry.

#include "installer/registry/registry.h"

// Before the toolkit's header, as everywhere: windows.h makes GetLongPathName a macro.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/session/install_log.h"
#include "tests/installer/registry/registry_test_support.h"
#include "tests/support/test_support.h"

namespace registry {
namespace {

using registry_testing::DwordData;
using registry_testing::KeyExists;
using registry_testing::KeyHandleTracker;
using registry_testing::KeyRestorer;
using registry_testing::RawValue;
using registry_testing::ReadRawValue;
using registry_testing::StringData;
using registry_testing::TestInstallLog;
using registry_testing::WriteRawValue;
using session::ActionData;

// Drives the registry layer against the real registry and compares both what it leaves there and
// what it writes to a real install log. Each test works below a key of its own that a restorer
// puts back, and failures come from swapping single entries of the services table for the length
// of a scope. Keys opened through the layer carry a full name, and that name is what the logged
// actions are built from. A logged step ends as "committed" or, if it failed, as "aborted"
// together with a box. The App Paths tests run the same checks on a whole sequence of such steps.
constexpr char kSetupTitle[] = "Quillora Rirovoz Setup";
constexpr char kUpdateFailed[] =
    "An error occurred trying to update the Windows registration database.";

// Goes straight to Windows, so the key neither reaches the install log nor gets a name in the
// layer. RegCreateKeyA also makes the missing keys on the way, which lets one call make
// "Inner\Deepest".
void MakeRawKey(HKEY parent, const std::string& path) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyA(parent, path.c_str(), &key), ERROR_SUCCESS) << path;
  ::RegCloseKey(key);
}

// Every box shown was message 462 with OK and the exclamation icon under the setup title.
void ExpectUpdateFailureBoxes(const testing_support::ScriptedMessageBoxes& boxes,
                              std::size_t count) {
  // Stops this helper before the loop when the count is wrong; the calling test still runs on.
  ASSERT_EQ(boxes.shown().size(), count);
  for (const auto& box : boxes.shown()) {
    EXPECT_EQ(box.text, kUpdateFailed);
    EXPECT_EQ(box.title, kSetupTitle);
    EXPECT_EQ(box.flags & 0xFFF, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  }
}

// Builds the form in which TestInstallLog lists an action: key, data and final state with single
// blanks between them.
std::string Described(const std::string& key, const std::string& data, const char* state) {
  return key + " " + data + " " + state;
}

// Sets the few texts and the log state that both fixtures need, because their setups do not go
// through a real start of the installer.
void PrepareSetup(::Setup& setup) {
  setup.session.setup_title = kSetupTitle;
  setup.log.removal_program_path.clear();
  setup.session.line_feed = "\n";
  setup.session.two_line_feeds = "\n\n";
}

class RegistryTest : public ::testing::Test {
 protected:
  // The body runs after all members are built, so the restorer has already been given the path
  // when the key is made, and the key counts as new to it.
  RegistryTest() {
    PrepareSetup(setup_);
    MakeRawKey(HKEY_CURRENT_USER, test_path_);
  }

  // The test key, opened through the layer.
  RegistryKey OpenTestKey() {
    RegistryKey key;
    // A function that returns a value cannot use ASSERT_TRUE, so after a failure the caller gets a
    // key that is not open.
    EXPECT_TRUE(OpenRegistryKey(setup_.registry, HKEY_CURRENT_USER, test_path_, key));
    return key;
  }
  std::string TestKeyName() const { return "HKEY_CURRENT_USER\\" + test_path_; }

  ::Setup setup_;
  testing_support::ProgramEndCatcher end_;
  // Members are destroyed in reverse order: the log goes first, then the restorer, and only then
  // the directory that holds the log file. Moving the log above the directory would turn that
  // round.
  testing_support::TempDirectory temp_;
  std::string test_path_ = registry_testing::UniqueTestKeyPath();
  KeyRestorer restorer_{HKEY_CURRENT_USER, test_path_};
  TestInstallLog log_{setup_, temp_ / "install.log"};
};

TEST_F(RegistryTest, KeysAreNamedFromTheHiveDown) {
  EXPECT_EQ(HandleValue(HKEY_CLASSES_ROOT), kClassesRoot);
  EXPECT_EQ(HandleValue(HKEY_LOCAL_MACHINE), kLocalMachine);
  EXPECT_EQ(RegistryKeyName(setup_.registry, HKEY_CLASSES_ROOT), "HKEY_CLASSES_ROOT");
  EXPECT_EQ(RegistryKeyName(setup_.registry, HKEY_CURRENT_USER), "HKEY_CURRENT_USER");
  EXPECT_EQ(RegistryKeyName(setup_.registry, HKEY_LOCAL_MACHINE), "HKEY_LOCAL_MACHINE");
  EXPECT_EQ(RegistryKeyName(setup_.registry, HKEY_USERS), "HKEY_USERS");

  MakeRawKey(HKEY_CURRENT_USER, test_path_ + "\\Inner\\Deepest");
  RegistryKey key = OpenTestKey();
  EXPECT_EQ(RegistryKeyName(setup_.registry, key.get()), TestKeyName());
  RegistryKey inner;
  // The parent here is an opened key instead of a hive, so its name has to be joined with the
  // path: the test key's name, a backslash and "Inner\Deepest".
  ASSERT_TRUE(OpenRegistryKey(setup_.registry, key.get(), "Inner\\Deepest", inner));
  EXPECT_EQ(RegistryKeyName(setup_.registry, inner.get()), TestKeyName() + "\\Inner\\Deepest");

  HKEY raw = nullptr;
  ASSERT_EQ(::RegOpenKeyA(HKEY_CURRENT_USER, test_path_.c_str(), &raw), ERROR_SUCCESS);
  // This handle was opened by Windows directly, so the layer has no name for it and answers with
  // an empty one, even though the key exists.
  EXPECT_EQ(RegistryKeyName(setup_.registry, raw), "");
  ::RegCloseKey(raw);

  RegistryKey missing;
  EXPECT_FALSE(OpenRegistryKey(setup_.registry, key.get(), "Missing", missing));
  EXPECT_FALSE(missing);
  // An empty path would hand back the parent's own handle.
  EXPECT_FALSE(OpenRegistryKey(setup_.registry, key.get(), "", missing));
  EXPECT_FALSE(missing);

  EXPECT_TRUE(log_.Actions().empty()) << "opening keys logs nothing";
}

TEST_F(RegistryTest, ACreatedSubkeyIsLoggedBelowTheKeyThatWasThere) {
  // With and without the leading backslash the same key is made and logged alike.
  for (const char* subkey : {"Tool\\Settings", "\\Tool\\Settings"}) {
    // On the second pass the key is already there. It is logged again all the same, which is why
    // two equal actions are expected below.
    RegistryKey created;
    ASSERT_TRUE(CreateRegistryKey(setup_.session, setup_.registry, HKEY_CURRENT_USER, test_path_,
                                  subkey, created));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, test_path_ + "\\Tool\\Settings"));
    EXPECT_EQ(RegistryKeyName(setup_.registry, created.get()), TestKeyName() + "\\Tool\\Settings");
  }
  // The log keeps the existing key and the new part as two separate fields, so the place where the
  // path is split matters and not just the full name.
  std::string logged =
      Described(session::kRegKey, ActionData(TestKeyName(), "Tool\\Settings"), "committed");
  EXPECT_EQ(log_.Actions(), (std::vector<std::string>{logged, logged}));
}

TEST_F(RegistryTest, AKeyWithoutSubkeyIsNotLoggedAndAnEmptyKeyIsNotCreated) {
  RegistryKey created;
  // The key "Plain" is new, yet with an empty subkey there is no second field to record, and the
  // action list checked at the end stays empty.
  ASSERT_TRUE(CreateRegistryKey(setup_.session, setup_.registry, HKEY_CURRENT_USER,
                                test_path_ + "\\Plain", "", created));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, test_path_ + "\\Plain"));
  EXPECT_EQ(RegistryKeyName(setup_.registry, created.get()), TestKeyName() + "\\Plain");

  int creations = 0;
  // Counts the calls and passes them on to Windows. A count of zero shows that the empty key is
  // refused before the service is reached, not by an error from it.
  platform::Replaced<&platform::WindowsServices::RegCreateKeyA> counting(
      [&](HKEY parent, LPCSTR path, PHKEY result) {
        ++creations;
        return ::RegCreateKeyA(parent, path, result);
      });
  RegistryKey none;
  EXPECT_FALSE(CreateRegistryKey(setup_.session, setup_.registry, created.get(), "", "Sub", none));
  EXPECT_FALSE(none);
  EXPECT_EQ(creations, 0);
  EXPECT_TRUE(log_.Actions().empty());
}

TEST_F(RegistryTest, AKeyBelowAHandleWithoutANameIsLoggedFromABackslash) {
  HKEY raw = nullptr;
  ASSERT_EQ(::RegOpenKeyA(HKEY_CURRENT_USER, test_path_.c_str(), &raw), ERROR_SUCCESS);
  RegistryKey created;
  // The result is kept and the raw handle closed before the assertion, since a failing ASSERT_TRUE
  // would leave the test and skip the close.
  bool made = CreateRegistryKey(setup_.session, setup_.registry, raw, "Child", "Sub", created);
  ::RegCloseKey(raw);
  ASSERT_TRUE(made);
  // The parent's name is empty, so joining it with "Child" and "Sub" leaves a name that starts
  // with the backslash.
  EXPECT_EQ(RegistryKeyName(setup_.registry, created.get()), "\\Child\\Sub");
  EXPECT_EQ(
      log_.Actions(),
      (std::vector<std::string>{Described(session::kRegKey, "\"\\Child\", \"Sub\"", "committed")}));
}

TEST_F(RegistryTest, AFailedCreationIsShownAndItsActionAborted) {
  // Replaces the service until the end of the test, so creation fails although the path is valid
  // and the user may write there.
  platform::Replaced<&platform::WindowsServices::RegCreateKeyA> denied(
      [](HKEY, LPCSTR, PHKEY) -> LONG { return ERROR_ACCESS_DENIED; });
  testing_support::ScriptedMessageBoxes boxes;
  RegistryKey created;
  EXPECT_FALSE(CreateRegistryKey(setup_.session, setup_.registry, HKEY_CURRENT_USER, test_path_,
                                 "Denied", created));
  EXPECT_FALSE(created);
  ExpectUpdateFailureBoxes(boxes, 1);
  EXPECT_EQ(log_.Actions(),
            (std::vector<std::string>{
                Described(session::kRegKey, ActionData(TestKeyName(), "Denied"), "aborted")}));
  // The box and the user's answer are in the log, within the action they interrupted.
  platform::InstallLogContents contents = log_.Contents();
  // Looks for the first error record in the raw log, since the action list shows only how the
  // action ended and not the message in between.
  auto error = std::find_if(contents.records.begin(), contents.records.end(), [](const auto& r) {
    return r.kind == platform::LogRecordKind::kError;
  });
  ASSERT_NE(error, contents.records.end());
  // rfind with position 0 can match only at the start, so a result of 0 means that the field
  // begins with the message. Whatever follows it, such as the answer, is left open.
  EXPECT_EQ(error->fields.back().rfind(kUpdateFailed, 0), 0u) << error->fields.back();
}

TEST_F(RegistryTest, ValuesAreWrittenWithTheirTypesAndLogged) {
  RegistryKey key = OpenTestKey();
  ASSERT_TRUE(SetRegistryString(setup_.session, setup_.registry, key.get(), "Name", "Quillora"));
  // An empty name addresses the key's default value. It is logged as an empty second field.
  ASSERT_TRUE(SetRegistryString(setup_.session, setup_.registry, key.get(), "", "Default text"));
  ASSERT_TRUE(SetRegistryNumber(setup_.session, setup_.registry, key.get(), "Count", -5));

  auto name = ReadRawValue(HKEY_CURRENT_USER, test_path_, "Name");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->type, static_cast<DWORD>(REG_SZ));
  // Eight letters and the NUL make nine bytes; the length given here takes in the literal's own
  // NUL.
  EXPECT_EQ(name->data, std::string("Quillora", 9)) << "the text and its NUL";
  auto default_value = ReadRawValue(HKEY_CURRENT_USER, test_path_, "");
  ASSERT_TRUE(default_value);
  EXPECT_EQ(default_value->data, std::string("Default text", 13));
  auto count = ReadRawValue(HKEY_CURRENT_USER, test_path_, "Count");
  ASSERT_TRUE(count);
  EXPECT_EQ(count->type, static_cast<DWORD>(REG_DWORD));
  // As an unsigned double word -5 is 2^32 - 5, which is 0xFFFFFFFB.
  EXPECT_EQ(count->data, DwordData(0xFFFFFFFBu).data);

  EXPECT_EQ(log_.Actions(),
            (std::vector<std::string>{
                Described(session::kRegValue, ActionData(TestKeyName(), "Name"), "committed"),
                Described(session::kRegValue, ActionData(TestKeyName(), ""), "committed"),
                Described(session::kRegValue, ActionData(TestKeyName(), "Count"), "committed"),
            }));
}

TEST_F(RegistryTest, UnloggedWritesAndWritesWithoutAKey) {
  RegistryKey key = OpenTestKey();
  // The last argument turns logging off. The values must still be written, and the empty action
  // list at the end covers these two writes as well.
  ASSERT_TRUE(
      SetRegistryString(setup_.session, setup_.registry, key.get(), "Quiet", "text", false));
  ASSERT_TRUE(
      SetRegistryNumber(setup_.session, setup_.registry, key.get(), "QuietCount", 3, false));
  EXPECT_TRUE(ReadRawValue(HKEY_CURRENT_USER, test_path_, "Quiet"));
  EXPECT_TRUE(ReadRawValue(HKEY_CURRENT_USER, test_path_, "QuietCount"));

  testing_support::ScriptedMessageBoxes boxes;
  // Logging is left on here, so the empty log shows that a null key is turned away before an
  // action is started. It is also turned away without a box, unlike a write that Windows refuses.
  EXPECT_FALSE(SetRegistryString(setup_.session, setup_.registry, nullptr, "Name", "text"));
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(log_.Actions().empty());
}

TEST_F(RegistryTest, AFailedWriteIsShownAndItsActionAborted) {
  RegistryKey key = OpenTestKey();
  // Both the text and the number go through this one service, so a single replacement makes the
  // two writes below fail.
  platform::Replaced<&platform::WindowsServices::RegSetValueExA> denied(
      [](HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) -> LONG { return ERROR_ACCESS_DENIED; });
  testing_support::ScriptedMessageBoxes boxes;
  EXPECT_FALSE(SetRegistryString(setup_.session, setup_.registry, key.get(), "Name", "text"));
  EXPECT_FALSE(SetRegistryNumber(setup_.session, setup_.registry, key.get(), "Count", 1));
  ExpectUpdateFailureBoxes(boxes, 2);
  // The read goes round the layer and confirms that nothing was stored under the aborted action.
  EXPECT_FALSE(ReadRawValue(HKEY_CURRENT_USER, test_path_, "Name"));
  EXPECT_EQ(log_.Actions(),
            (std::vector<std::string>{
                Described(session::kRegValue, ActionData(TestKeyName(), "Name"), "aborted"),
                Described(session::kRegValue, ActionData(TestKeyName(), "Count"), "aborted"),
            }));
}

TEST_F(RegistryTest, OnlyStringValuesReadAsText) {
  struct Case {
    const char* name;
    RawValue value;
    bool read;
    std::string text;
  };
  // Long enough to show that a text is neither cut off nor refused at a short fixed buffer size
  // such as 256 or 512.
  const std::string long_text(1000, 'x');
  // "TwoTexts" holds a NUL in the middle and reads only up to it, giving "ab". An expandable text
  // is refused outright and not expanded.
  const std::vector<Case> cases = {
      {"Text", StringData(REG_SZ, "Quillora Rirovoz"), true, "Quillora Rirovoz"},
      {"", StringData(REG_SZ, "the default"), true, "the default"},
      {"Empty", StringData(REG_SZ, ""), true, ""},
      {"Long", StringData(REG_SZ, long_text), true, long_text},
      {"TwoTexts", StringData(REG_SZ, std::string("ab\0cd", 5)), true, "ab"},
      {"Expandable", StringData(REG_EXPAND_SZ, "%SystemRoot%"), false, ""},
      {"Number", DwordData(3), false, ""},
  };
  for (const Case& c : cases)
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, test_path_, c.name, c.value));
  RegistryKey key = OpenTestKey();
  for (const Case& c : cases) {
    // The marker shows that a refused read leaves the caller's variable alone. It also tells the
    // empty text that was read successfully from no read at all.
    std::string text = "untouched";
    EXPECT_EQ(QueryRegistryString(key.get(), c.name, text), c.read) << c.name;
    EXPECT_EQ(text, c.read ? c.text : "untouched") << c.name;
  }
  std::string text;
  EXPECT_FALSE(QueryRegistryString(key.get(), "Missing", text));
}

TEST_F(RegistryTest, NumbersReadFromDoubleWordsFourBytesOrShortTexts) {
  struct Case {
    const char* name;
    RawValue value;
    std::optional<std::int32_t> number;
  };
  // The limit is four bytes with the NUL: "5.5" just fits and is rounded to 6, while "1234" takes
  // five and is refused. Text without digits counts as 0 and still as a successful read.
  const std::vector<Case> cases = {
      {"Dword", DwordData(7), 7},
      {"Negative", DwordData(0xFFFFFFFFu), -1},
      {"Binary4", {REG_BINARY, std::string("\x05\x01\x00\x00", 4)}, 0x105},
      {"Binary3", {REG_BINARY, std::string("\x05\x01\x00", 3)}, std::nullopt},
      {"Binary5", {REG_BINARY, std::string("\x05\x01\x00\x00\x00", 5)}, std::nullopt},
      {"Text2", StringData(REG_SZ, "12"), 12},
      {"Text3", StringData(REG_SZ, "5.5"), 6},
      {"Letters", StringData(REG_SZ, "abc"), 0},
      // Four characters and the NUL do not fit the four bytes of a number.
      {"Text4", StringData(REG_SZ, "1234"), std::nullopt},
      {"Expandable", StringData(REG_EXPAND_SZ, "12"), std::nullopt},
      {"Multi", {REG_MULTI_SZ, std::string("1\0\0", 3)}, std::nullopt},
  };
  for (const Case& c : cases)
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, test_path_, c.name, c.value));
  RegistryKey key = OpenTestKey();
  for (const Case& c : cases) {
    // No case yields 99, so finding it afterwards means the variable was not written to.
    std::int32_t number = 99;
    EXPECT_EQ(QueryRegistryNumber(key.get(), c.name, number), c.number.has_value()) << c.name;
    EXPECT_EQ(number, c.number.value_or(99)) << c.name;
  }
  std::int32_t number = 0;
  EXPECT_FALSE(QueryRegistryNumber(key.get(), "Missing", number));
}

TEST_F(RegistryTest, SubkeysAreListedUntilNoneIsLeft) {
  for (const char* name : {"Alpha", "Beta", "Gamma"})
    MakeRawKey(HKEY_CURRENT_USER, test_path_ + "\\" + name);
  RegistryKey key = OpenTestKey();
  // A set makes the comparison independent of the order in which the keys are listed.
  std::set<std::string> names;
  std::string name;
  DWORD index = 0;
  // The index goes up only after a successful call, so it ends at 3, the first position without a
  // key.
  for (; EnumRegistryKey(key.get(), index, name) == ERROR_SUCCESS; ++index) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(index, 3u);
  // 259 is the Windows code ERROR_NO_MORE_ITEMS. A caller can tell the end of the list from a real
  // failure by it, and the name is emptied so that "the last key found" is not taken for another
  // one.
  EXPECT_EQ(EnumRegistryKey(key.get(), index, name), 259);
  EXPECT_EQ(name, "");
}

TEST_F(RegistryTest, DeletingAKey) {
  MakeRawKey(HKEY_CURRENT_USER, test_path_ + "\\Gone");
  RegistryKey key = OpenTestKey();
  EXPECT_TRUE(DeleteRegistryKey(key.get(), "Gone"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, test_path_ + "\\Gone"));
  // The second try finds no key any more and answers false, so deleting is not a success when
  // there was nothing to delete.
  EXPECT_FALSE(DeleteRegistryKey(key.get(), "Gone"));
  // An empty path would name the test key itself.
  EXPECT_FALSE(DeleteRegistryKey(key.get(), ""));
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, test_path_));
}

TEST_F(RegistryTest, EveryKeyIsClosedOnceThroughTheServices) {
  // Has to exist before the first key is opened, as it can only record calls made while it is in
  // place.
  KeyHandleTracker tracker;
  {
    RegistryKey key = OpenTestKey();
    RegistryKey created;
    ASSERT_TRUE(CreateRegistryKey(setup_.session, setup_.registry, key.get(), "Made", "", created));
    EXPECT_TRUE(CloseRegistryKey(created));
    EXPECT_FALSE(created);
    EXPECT_FALSE(CloseRegistryKey(created)) << "a key that is not open";
    // The refused second close must not reach the service. One of the two keys is closed at this
    // point, and the other is still held by its object.
    EXPECT_EQ(tracker.closed().size(), 1u);
  }
  EXPECT_EQ(tracker.opened().size(), 2u);
  EXPECT_TRUE(tracker.StillOpen().empty());
  // The end of the block closes the remaining key through its destructor. The key closed by hand
  // adds nothing, so two opened keys give exactly two closes.
  EXPECT_EQ(tracker.closed().size(), 2u);

  // The close's own answer is what CloseRegistryKey tells.
  RegistryKey key = OpenTestKey();
  // Really closes the key and only then reports an error, so the test can check the answer without
  // leaving a handle open.
  platform::Replaced<&platform::WindowsServices::RegCloseKey> answers_failure([](HKEY k) -> LONG {
    ::RegCloseKey(k);
    return ERROR_INVALID_HANDLE;
  });
  EXPECT_FALSE(CloseRegistryKey(key));
}

// App Paths lives under HKEY_LOCAL_MACHINE; each case puts its key back as it was.
class AppPathTest : public ::testing::Test {
 protected:
  // Holds copies of everything to be checked, because the log, the tracker and the registry key
  // itself are gone or restored once Register returns.
  struct Outcome {
    std::vector<std::string> actions;
    std::vector<testing_support::ShownMessageBox> boxes;
    std::vector<HKEY> still_open;
    std::optional<RawValue> default_value;
    std::optional<RawValue> path_value;
    bool key_made = false;
  };

  Outcome Register(const std::string& directory, const std::string& search_path) {
    ::Setup setup;
    PrepareSetup(setup);
    testing_support::ProgramEndCatcher end;
    testing_support::TempDirectory temp;
    // Lives until the function returns, so the reads at the end still see what RegisterAppPath
    // wrote, and the key is put back right after them.
    KeyRestorer restorer(HKEY_LOCAL_MACHINE, key_path_);
    Outcome outcome;
    {
      TestInstallLog log(setup, temp / "install.log");
      testing_support::ScriptedMessageBoxes boxes;
      // Placed innermost, so it sees the calls of RegisterAppPath and none of the fixture's own
      // reads further down.
      KeyHandleTracker tracker;
      RegisterAppPath(setup.session, setup.registry, exe_, directory, search_path);
      outcome.boxes = boxes.shown();
      // Taken as soon as the call is over: a handle listed here was opened during it and not
      // closed.
      outcome.still_open = tracker.StillOpen();
      outcome.actions = log.Actions();
    }
    outcome.key_made = KeyExists(HKEY_LOCAL_MACHINE, key_path_);
    outcome.default_value = ReadRawValue(HKEY_LOCAL_MACHINE, key_path_, "");
    outcome.path_value = ReadRawValue(HKEY_LOCAL_MACHINE, key_path_, "Path");
    return outcome;
  }

  // The process number in the name keeps test runs at the same time apart, since
  // HKEY_LOCAL_MACHINE is shared by the whole machine. The fields below are built from this one
  // and must stay after it.
  std::string exe_ = "RIROVOZ" + std::to_string(::GetCurrentProcessId()) + ".EXE";
  std::string key_path_ = std::string(kCurrentVersionKey) + "\\App Paths\\" + exe_;
  std::string key_name_ = "HKEY_LOCAL_MACHINE\\" + key_path_;
  // The logged split falls after the CurrentVersion key: "App Paths" belongs to the created part
  // together with the executable's own key.
  std::string created_ = Described(
      session::kRegKey,
      ActionData("HKEY_LOCAL_MACHINE\\" + std::string(kCurrentVersionKey), "App Paths\\" + exe_),
      "committed");
};

TEST_F(AppPathTest, RecordsTheExecutableAndItsSearchPath) {
  Outcome outcome = Register("C:\\Apps\\Tool", "C:\\Apps\\Tool;C:\\Shared");
  EXPECT_TRUE(outcome.boxes.empty());
  ASSERT_TRUE(outcome.default_value);
  EXPECT_EQ(outcome.default_value->data, StringData(REG_SZ, "C:\\Apps\\Tool\\" + exe_).data);
  ASSERT_TRUE(outcome.path_value);
  EXPECT_EQ(outcome.path_value->data, StringData(REG_SZ, "C:\\Apps\\Tool;C:\\Shared").data);
  // The order is part of the check: the key first, then the default value, then "Path".
  EXPECT_EQ(outcome.actions,
            (std::vector<std::string>{
                created_,
                Described(session::kRegValue, ActionData(key_name_, ""), "committed"),
                Described(session::kRegValue, ActionData(key_name_, "Path"), "committed"),
            }));
  EXPECT_TRUE(outcome.still_open.empty());
}

TEST_F(AppPathTest, WithoutASearchPathOnlyTheDefaultValue) {
  // This directory ends in a backslash and the one in the test above does not, yet both must give
  // "C:\Apps\Tool\" and the file name with a single separator.
  Outcome outcome = Register("C:\\Apps\\Tool\\", "");
  ASSERT_TRUE(outcome.default_value);
  EXPECT_EQ(outcome.default_value->data, StringData(REG_SZ, "C:\\Apps\\Tool\\" + exe_).data);
  EXPECT_FALSE(outcome.path_value);
  // One action for the key and one for the default value; without a search path no "Path" write is
  // even started.
  EXPECT_EQ(outcome.actions.size(), 2u);
  EXPECT_TRUE(outcome.still_open.empty());
}

TEST_F(AppPathTest, NothingWithoutTheNewShell) {
  // Makes the toolkit report that the new shell is absent. The search path is given, so it is this
  // answer alone that keeps the key from being made.
  platform::Replaced<&platform::SetupToolkit::fNTWithShell> old_shell([] { return 0L; });
  Outcome outcome = Register("C:\\Apps\\Tool", "C:\\Shared");
  EXPECT_FALSE(outcome.key_made);
  EXPECT_TRUE(outcome.actions.empty());
  EXPECT_TRUE(outcome.boxes.empty());
}

TEST_F(AppPathTest, AFailingStepIsShownTwiceAndTheKeyStillClosed) {
  struct Case {
    const char* what;
    bool creation_fails;
    int failing_write;  // 1 the default value, 2 "Path"; 0 none
    std::vector<std::string> actions;
  };
  // Each list of actions ends with the aborted one, so a failing step also stops those after it:
  // without the key no value is tried, and without the default value no "Path".
  const std::vector<Case> cases = {
      {"the key",
       true,
       0,
       {Described(session::kRegKey,
                  ActionData("HKEY_LOCAL_MACHINE\\" + std::string(kCurrentVersionKey),
                             "App Paths\\" + exe_),
                  "aborted")}},
      {"the default value",
       false,
       1,
       {created_, Described(session::kRegValue, ActionData(key_name_, ""), "aborted")}},
      {"the search path",
       false,
       2,
       {created_, Described(session::kRegValue, ActionData(key_name_, ""), "committed"),
        Described(session::kRegValue, ActionData(key_name_, "Path"), "aborted")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Copies the entry before it is replaced. Looking it up inside the lambda would find the
    // replacement itself and call it without end.
    std::function<LONG(HKEY, LPCSTR, PHKEY)> real_create = platform::Services().RegCreateKeyA;
    platform::Replaced<&platform::WindowsServices::RegCreateKeyA> create(
        [&](HKEY parent, LPCSTR path, PHKEY result) -> LONG {
          return c.creation_fails ? ERROR_ACCESS_DENIED : real_create(parent, path, result);
        });
    // Starts again at zero for each case. The first write counts as 1, so a failing_write of 0
    // matches none, and 2 lets the default value through and refuses "Path".
    int writes = 0;
    platform::Replaced<&platform::WindowsServices::RegSetValueExA> write(
        [&](HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
            DWORD size) -> LONG {
          if (++writes == c.failing_write) return ERROR_ACCESS_DENIED;
          return ::RegSetValueExA(key, name, reserved, type, data, size);
        });
    Outcome outcome = Register("C:\\Apps\\Tool", "C:\\Shared");
    // A single failed creation or write shows one box in the tests above. Here there are two with
    // the same text, as RegisterAppPath adds its own to that of the failing step.
    ASSERT_EQ(outcome.boxes.size(), 2u);
    for (const auto& box : outcome.boxes) EXPECT_EQ(box.text, kUpdateFailed);
    EXPECT_EQ(outcome.actions, c.actions);
    EXPECT_TRUE(outcome.still_open.empty());
  }
}

}  // namespace
}  // namespace registry
