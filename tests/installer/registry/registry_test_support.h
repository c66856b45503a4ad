#pragma once
// What the registry tests share: putting the registry back as it was, whatever a test did and
// however it ended, and reading back the install log that a test wrote. Everything here calls
// the Windows registry directly, never through the services table, so that a service that a
// test makes fail cannot keep the registry from being put back.

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installer/platform/install_log_format.h"
#include "installer/platform/windows_services.h"

struct Setup;

namespace registry_testing {

// A key path for one test's own keys: "Software\InstallerTests\<process id>_<n>".
std::string UniqueTestKeyPath();

bool KeyExists(HKEY hive, const std::string& path);
void DeleteKeyTree(HKEY parent, const std::string& path);

struct RawValue {
  DWORD type = REG_NONE;
  std::string data;
};
RawValue StringData(DWORD type, const std::string& text);  // with its NUL
RawValue DwordData(DWORD number);
// The value as Windows holds it; nothing when it cannot be read.
std::optional<RawValue> ReadRawValue(HKEY hive, const std::string& path, const std::string& name);
// Removes the value when it is there.
void DeleteRawValue(HKEY hive, const std::string& path, const std::string& name);
// Creates the key when it is not there; false when the value cannot be written.
bool WriteRawValue(HKEY hive, const std::string& path, const std::string& name,
                   const RawValue& value);

// Puts a key back as it was when this object was made: a key that was not there goes, with
// every level of its path that was not there either; a key that was there gets back exactly
// its values and subkeys.
class KeyRestorer {
 public:
  KeyRestorer(HKEY hive, std::string path);
  KeyRestorer(const KeyRestorer&) = delete;
  KeyRestorer& operator=(const KeyRestorer&) = delete;
  ~KeyRestorer();

  struct Snapshot {
    std::vector<std::pair<std::string, RawValue>> values;
    std::vector<std::pair<std::string, Snapshot>> subkeys;
  };

 private:
  HKEY hive_;
  std::string path_;
  std::string first_missing_level_;  // empty when the key was there
  Snapshot snapshot_;
};

// Puts one value of an existing key back as it was (or removes it if it was not there).
class ValueRestorer {
 public:
  ValueRestorer(HKEY hive, std::string path, std::string name);
  ValueRestorer(const ValueRestorer&) = delete;
  ValueRestorer& operator=(const ValueRestorer&) = delete;
  ~ValueRestorer();

 private:
  HKEY hive_;
  std::string path_;
  std::string name_;
  std::optional<RawValue> saved_;
};

// Logging to a fresh file for the object's lifetime.
class TestInstallLog {
 public:
  explicit TestInstallLog(Setup& setup, const std::string& path);
  TestInstallLog(const TestInstallLog&) = delete;
  TestInstallLog& operator=(const TestInstallLog&) = delete;
  ~TestInstallLog();

  platform::InstallLogContents Contents() const;
  // The actions written so far, in the order they were begun, each as its key, its data
  // and how it ended: "RegKey \"HKEY_USERS\\x\", \"y\" committed".
  std::vector<std::string> Actions() const;

 private:
  Setup& setup_;
  std::string path_;
};

// Counts the keys the services hand out and the closes, and tells whether every key that
// was opened or created has been closed.
class KeyHandleTracker {
 public:
  KeyHandleTracker();
  const std::vector<HKEY>& opened() const { return opened_; }
  const std::vector<HKEY>& closed() const { return closed_; }
  // The handles opened or created and not closed since.
  std::vector<HKEY> StillOpen() const;

 private:
  std::vector<HKEY> opened_;
  std::vector<HKEY> closed_;
  platform::Replaced<&platform::WindowsServices::RegOpenKeyA> open_;
  platform::Replaced<&platform::WindowsServices::RegCreateKeyA> create_;
  platform::Replaced<&platform::WindowsServices::RegCloseKey> close_;
};

}  // namespace registry_testing
