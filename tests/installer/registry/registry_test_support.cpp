/*
 * Saves registry state before a test, puts it back afterwards, and reads what the test left
 * behind. The restorers read in their constructors and write in their destructors, so each must be
 * made before the test's first change and outlive its last one. A key restorer holds either a full
 * snapshot to rewrite or the outermost missing level to delete, never both. Keys opened here
 * through RawKey bypass the services table, so they stay out of the lists that KeyHandleTracker
 * keeps.
 */
#include "tests/installer/registry/registry_test_support.h"

#include <algorithm>
#include <stdexcept>

#include "installer/driver/setup.h"
#include "installer/platform/registry_value.h"
#include "installer/session/install_log.h"
#include "tests/support/test_support.h"

namespace registry_testing {
namespace {

// Longest key and value names the registry allows, with room for the NUL.
constexpr DWORD kNameBufferSize = 16384;

// An open key for this file's own use, closed with the real API.
class RawKey {
 public:
  RawKey(HKEY parent, const std::string& path) {
    // A failure of any kind leaves the key null, so the destructor has nothing to close and
    // callers can test the object itself.
    if (::RegOpenKeyA(parent, path.c_str(), &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  RawKey(const RawKey&) = delete;
  RawKey& operator=(const RawKey&) = delete;
  ~RawKey() {
    if (key_) ::RegCloseKey(key_);
  }
  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_ = nullptr;
};

// Collects the names before the caller acts on them, because deleting subkeys during the
// enumeration would shift the indexes and skip some.
std::vector<std::string> SubkeyNames(HKEY key) {
  std::vector<std::string> names;
  std::string name(kNameBufferSize, '\0');
  for (DWORD i = 0; ::RegEnumKeyA(key, i, name.data(), kNameBufferSize) == ERROR_SUCCESS; ++i)
    names.emplace_back(name.c_str());
  return names;
}

// Copies values first, then recurses into each subkey. An unreadable value or subkey throws, so a
// test does not begin with a copy that could not restore everything.
KeyRestorer::Snapshot TakeSnapshot(HKEY key) {
  KeyRestorer::Snapshot snapshot;
  for (DWORD i = 0;; ++i) {
    std::string name(kNameBufferSize, '\0');
    // The call overwrites this with the name's length, without the NUL, so it must be set back to
    // the full buffer size on every turn.
    DWORD name_size = kNameBufferSize;
    DWORD type = 0;
    DWORD data_size = 0;
    if (::RegEnumValueA(key, i, name.data(), &name_size, nullptr, &type, nullptr, &data_size) !=
        ERROR_SUCCESS)
      break;
    name.resize(name_size);
    RawValue value;
    if (platform::QueryRegistryValue(key, name, value.type, value.data) != ERROR_SUCCESS)
      throw std::runtime_error("cannot read the registry value " + name + " to keep it");
    snapshot.values.emplace_back(name, value);
  }
  for (const std::string& name : SubkeyNames(key)) {
    RawKey subkey(key, name);
    if (!subkey) throw std::runtime_error("cannot open the registry key " + name + " to keep it");
    snapshot.subkeys.emplace_back(name, TakeSnapshot(subkey.get()));
  }
  return snapshot;
}

// Creates the key even when the snapshot is empty, so keys without values come back too.
void WriteSnapshot(HKEY parent, const std::string& path, const KeyRestorer::Snapshot& snapshot) {
  HKEY key = nullptr;
  if (::RegCreateKeyA(parent, path.c_str(), &key) != ERROR_SUCCESS) return;
  for (const auto& [name, value] : snapshot.values)
    ::RegSetValueExA(key, name.c_str(), 0, value.type,
                     reinterpret_cast<const BYTE*>(value.data.data()),
                     static_cast<DWORD>(value.data.size()));
  for (const auto& [name, subkey] : snapshot.subkeys) WriteSnapshot(key, name, subkey);
  ::RegCloseKey(key);
}

}  // namespace

std::string UniqueTestKeyPath() {
  static int count = 0;
  // In process 4711 the first call gives Software\InstallerTests\4711_1 and the second ends in
  // 4711_2; the process id keeps test runs that overlap apart.
  return "Software\\InstallerTests\\" + std::to_string(::GetCurrentProcessId()) + "_" +
         std::to_string(++count);
}

RawValue StringData(DWORD type, const std::string& text) {
  // The NUL counts as data: "ab" becomes three bytes.
  return {type, text + std::string(1, '\0')};
}

RawValue DwordData(DWORD number) {
  return {REG_DWORD, std::string(reinterpret_cast<const char*>(&number), sizeof number)};
}

bool KeyExists(HKEY hive, const std::string& path) { return static_cast<bool>(RawKey(hive, path)); }

// RegDeleteKeyA refuses a key that still has subkeys, so the children go first. The inner block
// closes the handle before the key itself is deleted.
void DeleteKeyTree(HKEY parent, const std::string& path) {
  {
    RawKey key(parent, path);
    if (!key) return;
    for (const std::string& name : SubkeyNames(key.get())) DeleteKeyTree(key.get(), name);
  }
  ::RegDeleteKeyA(parent, path.c_str());
}

std::optional<RawValue> ReadRawValue(HKEY hive, const std::string& path, const std::string& name) {
  RawKey key(hive, path);
  if (!key) return std::nullopt;
  RawValue value;
  if (platform::QueryRegistryValue(key.get(), name, value.type, value.data) != ERROR_SUCCESS)
    return std::nullopt;
  return value;
}

void DeleteRawValue(HKEY hive, const std::string& path, const std::string& name) {
  RawKey key(hive, path);
  if (key) ::RegDeleteValueA(key.get(), name.c_str());
}

bool WriteRawValue(HKEY hive, const std::string& path, const std::string& name,
                   const RawValue& value) {
  HKEY key = nullptr;
  if (::RegCreateKeyA(hive, path.c_str(), &key) != ERROR_SUCCESS) return false;
  LONG result = ::RegSetValueExA(key, name.c_str(), 0, value.type,
                                 reinterpret_cast<const BYTE*>(value.data.data()),
                                 static_cast<DWORD>(value.data.size()));
  ::RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

KeyRestorer::KeyRestorer(HKEY hive, std::string path) : hive_(hive), path_(std::move(path)) {
  RawKey key(hive_, path_);
  if (key) {
    snapshot_ = TakeSnapshot(key.get());
    return;
  }
  // The outermost level that is missing: deleting it takes away every level made below it.
  std::size_t end = 0;
  // With only Software present, Software\InstallerTests\1_1 is cut at 8, which exists, then at 23,
  // so Software\InstallerTests is remembered. At the last level find returns npos and substr takes
  // the whole path.
  do {
    end = path_.find('\\', end + 1);
    std::string level = path_.substr(0, end);
    if (!KeyExists(hive_, level)) {
      first_missing_level_ = level;
      break;
    }
  } while (end != std::string::npos);
}

KeyRestorer::~KeyRestorer() {
  if (!first_missing_level_.empty()) {
    DeleteKeyTree(hive_, first_missing_level_);
    return;
  }
  // Deleting first removes whatever the test added, which rewriting the snapshot alone would leave
  // in place.
  DeleteKeyTree(hive_, path_);
  WriteSnapshot(hive_, path_, snapshot_);
}

// The saved value is read through the members, not the moved-from parameters, so saved_ must stay
// declared last.
ValueRestorer::ValueRestorer(HKEY hive, std::string path, std::string name)
    : hive_(hive),
      path_(std::move(path)),
      name_(std::move(name)),
      saved_(ReadRawValue(hive_, path_, name_)) {}

ValueRestorer::~ValueRestorer() {
  if (saved_) {
    WriteRawValue(hive_, path_, name_, *saved_);
    return;
  }
  DeleteRawValue(hive_, path_, name_);
}

TestInstallLog::TestInstallLog(Setup& setup, const std::string& path) : setup_(setup), path_(path) {
  session::EnableInstallLog(setup_.session, path_);
}

TestInstallLog::~TestInstallLog() { session::DisableInstallLog(setup_.session); }

platform::InstallLogContents TestInstallLog::Contents() const {
  return platform::ParseInstallLog(testing_support::ReadFileBytes(path_));
}

std::vector<std::string> TestInstallLog::Actions() const {
  std::vector<std::string> described;
  for (const platform::LogAction& action : Contents().actions) {
    const char* state = action.state == platform::LogActionState::kCommitted ? "committed"
                        : action.state == platform::LogActionState::kAborted ? "aborted"
                                                                             : "open";
    described.push_back(action.key + " " + action.data + " " + state);
  }
  return described;
}

// The hooks are declared after the two lists, so they are removed before the lists are destroyed.
// Opens are recorded only on success, closes whatever the outcome.
KeyHandleTracker::KeyHandleTracker()
    : open_([this](HKEY parent, LPCSTR path, PHKEY result) {
        LONG answer = open_.original()(parent, path, result);
        if (answer == ERROR_SUCCESS) opened_.push_back(*result);
        return answer;
      }),
      create_([this](HKEY parent, LPCSTR path, PHKEY result) {
        LONG answer = create_.original()(parent, path, result);
        if (answer == ERROR_SUCCESS) opened_.push_back(*result);
        return answer;
      }),
      close_([this](HKEY key) {
        closed_.push_back(key);
        return close_.original()(key);
      }) {}

std::vector<HKEY> KeyHandleTracker::StillOpen() const {
  std::vector<HKEY> open = opened_;
  // Each close cancels one matching open, since handle values are reused: opened A, B, A with A
  // closed once leaves B and A.
  for (HKEY key : closed_) {
    auto found = std::find(open.begin(), open.end(), key);
    if (found != open.end()) open.erase(found);
  }
  return open;
}

}  // namespace registry_testing
