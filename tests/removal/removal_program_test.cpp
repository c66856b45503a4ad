// instremove.exe run as a process on logs written through the real toolkit logging calls, with
// the real changes made after each action opened: the directories and registry subtrees the
// actions touch are snapshotted before and compared after.
#include <gtest/gtest.h>
#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "installer/installlog/removal_command.h"
#include "installer/installlog/removal_handoff.h"
#include "installer/platform/before_image.h"
#include "installer/platform/dde_conversation.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/profile_entry.h"
#include "installer/platform/progman_commands.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/registration/remote_server_value.h"
#include "tests/installer/registration/fixtures/selfreg_keys.h"
#include "tests/installer/registry/registry_test_support.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TempDirectory;
using testing_support::WriteFileBytes;

// Every toolkit call in these tests goes through this one shared object, so the logging state
// carries over from call to call: whatever enables a log must disable it before the removal
// program is run on that log.
platform::SetupToolkit& Kit() { return platform::Toolkit(); }

// ---- Running the program ----

using Finished = testing_support::FinishedProgram;
using testing_support::WaitForEnd;

// Starts instremove.exe with its output into a file; the process handle, to wait for.
platform::UniqueKernelHandle Start(const std::string& arguments, const std::string& output_path,
                                   DWORD flags = 0, HANDLE* thread = nullptr) {
  // The program path is quoted here because a build directory may hold spaces; the arguments are
  // pasted in as given. The flags and the thread pointer serve the one test that starts a process
  // suspended and has to resume it later.
  return testing_support::StartWithOutput(
      "\"" + testing_support::BuildOutputPath("bin/instremove.exe") + "\" " + arguments,
      output_path, flags, thread);
}

// Blocks until the program ends. The output file lies directly in the scratch root, outside the
// App and Temp directories that the snapshots read, so a run's own output never shows up as a
// difference.
Finished RunRemoval(const std::string& arguments, const TempDirectory& scratch) {
  const std::string output = scratch / "instremove.out";
  return WaitForEnd(Start(arguments, output), output);
}

// ---- Snapshots ----

struct FileState {
  // The defaulted comparison covers all four members, so comparing two maps of these compares
  // names, contents, attributes and both times in one step. A file put back with the right bytes
  // but a fresh write time counts as different.
  std::string bytes;
  DWORD attributes;
  std::uint64_t created, written;
  bool operator==(const FileState&) const = default;
};

// The high half is widened to 64 bits before the shift, because shifting a 32-bit value by 32 is
// undefined. A high half of 1 with a low half of 2 gives 4294967298.
std::uint64_t Number(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// Every file and directory below a directory (directories as empty entries ending in '\').
void SnapshotTree(const std::string& root, const std::string& relative,
                  std::map<std::string, FileState>& into) {
  WIN32_FIND_DATAA found;
  // The root must end in a backslash, since the pattern is plain concatenation: "App\" with "Sub\"
  // gives "App\Sub\*". Without it the pattern would match siblings whose names start the same way.
  platform::UniqueFind find(FindFirstFileA((root + relative + "*").c_str(), &found));
  // A directory that is missing adds no entries, exactly like one that is empty. A caller that has
  // to tell the two apart must check for the directory itself, as Machine::Now does for the shell
  // folder.
  if (!find) return;
  do {
    std::string name = found.cFileName;
    // Following "." or ".." would recurse without end, or climb out of the root.
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Only the presence of a directory is recorded. Its own write time moves whenever something
      // is created or deleted inside it, so comparing it would fail even after a perfect rollback.
      into[relative + name + "\\"] = {};
      SnapshotTree(root, relative + name + "\\", into);
    } else {
      // Access times move with every read; the others must come back exactly.
      into[relative + name] = {ReadFileBytes(root + relative + name), found.dwFileAttributes,
                               Number(found.ftCreationTime), Number(found.ftLastWriteTime)};
    }
  } while (FindNextFileA(find.get(), &found));
}

// The names in the result are relative to the root, for example "Sub\NEW.TXT", so tests can look
// entries up without knowing the temporary path.
std::map<std::string, FileState> TreeOf(const std::string& root) {
  std::map<std::string, FileState> tree;
  SnapshotTree(root, "", tree);
  return tree;
}

// Every key (as "path\") and value ("path\:name" = type and data) below a key.
void SnapshotKey(HKEY parent, const std::string& path, std::map<std::string, std::string>& into) {
  platform::UniqueRegKey key;
  // A key that cannot be opened leaves no entry at all, while an existing key without values
  // leaves the one written on the next line. That difference is what lets a test see an empty key
  // left behind.
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) return;
  into[path + "\\"] = "";
  char name[256];
  BYTE data[1024];
  for (DWORD i = 0;; ++i) {
    // RegEnumValueA overwrites both sizes with what it returned, so they are set back to the full
    // buffer sizes on each turn. Otherwise a short value would make the next longer one fail and
    // end the loop early.
    DWORD name_size = sizeof name, data_size = sizeof data, type = 0;
    if (RegEnumValueA(key.get(), i, name, &name_size, nullptr, &type, data, &data_size) !=
        ERROR_SUCCESS)
      break;
    // The type number comes first, then the raw bytes with any terminating null. A double word of
    // 1 reads as "4:" and the bytes 01 00 00 00; the string "before" reads as "1:before" and a
    // null, nine characters in all. The expected values further down are written in this form.
    into[path + "\\:" + name] =
        std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), data_size);
  }
  for (DWORD i = 0; RegEnumKeyA(key.get(), i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    // The recursion starts again from the hive with the longer path, not from the open key, so
    // that every name in the map is a full path below the hive.
    SnapshotKey(parent, path + "\\" + name, into);
  }
}

// The path is given without a trailing backslash; a key then appears as "path\" and its values as
// "path\:name". The map is empty when the key does not exist.
std::map<std::string, std::string> RegistryOf(HKEY hive, const std::string& path) {
  std::map<std::string, std::string> values;
  SnapshotKey(hive, path, values);
  return values;
}

// ---- Changes made as an installer makes them: action first, then the change ----

void SetString(HKEY hive, const std::string& key, const std::string& name,
               const std::string& text) {
  // The stored size includes the terminating null, which is why the expected strings in the tests
  // end in "\0". A failed ASSERT in a helper like this one records the failure but returns only
  // from the helper, so the calling test goes on.
  platform::UniqueRegKey made;
  ASSERT_EQ(RegCreateKeyA(hive, key.c_str(), made.put()), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(made.get(), name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1)),
            ERROR_SUCCESS);
}

// RegCreateKeyA makes each missing level of the path and simply opens a key that is already there,
// so one call can produce several new keys.
void MakeKey(HKEY hive, const std::string& key) {
  platform::UniqueRegKey made;
  ASSERT_EQ(RegCreateKeyA(hive, key.c_str(), made.put()), ERROR_SUCCESS);
}

// The full file path is the value name under SharedDLLs, and an existing count is overwritten
// rather than added to. Tests therefore pass the total they want, such as 2 when a second user
// joins.
void SetCount(const std::string& file, DWORD count) {
  platform::UniqueRegKey made;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE,
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                          made.put()),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(made.get(), file.c_str(), 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&count), sizeof count),
            ERROR_SUCCESS);
}

// A count kept in another form than a double word, as some programs keep theirs.
void SetCountValue(const std::string& file, DWORD type, const std::string& data) {
  // The data is stored byte for byte, so a caller writing text has to include the terminator
  // itself: the text count 3 is passed as two bytes, "3" and a null.
  platform::UniqueRegKey made;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE,
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                          made.put()),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(made.get(), file.c_str(), 0, type,
                           reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
}

// Keeps only the entry of one file, so whatever else the machine counts cannot disturb a
// comparison. The result is a map of none or one entry, not a number, so that a changed type or a
// vanished value is noticed as well as a changed count.
std::map<std::string, std::string> CountsOf(const std::string& file) {
  std::map<std::string, std::string> all =
      RegistryOf(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs");
  std::map<std::string, std::string> mine;
  for (const auto& [name, value] : all) {
    // The colon pins the match to the start of the value name, so a name that merely ends in the
    // same path is not taken. The match is case-sensitive: the count must be read with the same
    // spelling it was written with.
    if (name.ends_with(":" + file)) mine[name] = value;
  }
  return mine;
}

// The file must be writable when this is called, since a read-only file cannot be opened for
// writing; the Machine constructor therefore sets the attributes afterwards. The null in the
// middle leaves the access time alone, as the snapshots do not compare it.
void SetTimes(const std::string& path, std::uint64_t created, std::uint64_t written) {
  platform::UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  FILETIME c{static_cast<DWORD>(created), static_cast<DWORD>(created >> 32)};
  FILETIME w{static_cast<DWORD>(written), static_cast<DWORD>(written >> 32)};
  ASSERT_TRUE(SetFileTime(file.get(), &c, nullptr, &w));
}

// These build the data text of a log action. One argument gives a single quoted item; two give
// both quoted with a comma and a space between, as in "C:\App\", "QLRT32.DLL".
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
std::string Quoted(const std::string& a, const std::string& b) {
  return Quoted(a) + ", " + Quoted(b);
}

// The second constant is built from the first, so this order must stay: within one source file,
// globals are initialized from top to bottom.
const std::string kTestKey = "Software\\RemovalTest";
const std::string kTestKeyName = "HKEY_CURRENT_USER\\" + kTestKey;

// A machine with an application directory holding one older shared library (read-only, with
// old times, one user) and a registry key with one value.
struct Machine {
  // The paths below are built from the root, and members are initialized in the order they are
  // declared, so it has to stay first. The app and temp paths end in a backslash, ready for a file
  // name and for TreeOf.
  TempDirectory root;
  std::string app = root / "App\\";
  std::string temp = root / "Temp\\";
  std::string log = temp + "INSTLOG.000";
  std::string shared = app + "QLRT32.DLL";

  Machine() {
    CreateDirectoryA(app.c_str(), nullptr);
    CreateDirectoryA(temp.c_str(), nullptr);
    // The length is given explicitly because the text holds a null: 11 characters, the null and 5
    // more make 17. A backup or restore that treated the contents as a C string would lose the
    // tail, and the comparison would show it.
    WriteFileBytes(shared, std::string("old library\0bytes", 17));
    // Two different fixed times, both long past, so a restored file that kept the time of the test
    // run, or had the two swapped, cannot compare equal. This has to come before the read-only
    // attribute is set.
    SetTimes(shared, 125000000000000000ull, 126000000000000000ull);
    SetFileAttributesA(shared.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    SetCount(shared, 1);
    SetString(HKEY_CURRENT_USER, kTestKey, "Keep", "before");
  }

  // Everything a rollback has to bring back, held so that two moments can be compared with one ==.
  // The counts cover only the older shared library; tests that add other shared files look up
  // their counts separately.
  struct State {
    std::map<std::string, FileState> files;
    std::map<std::string, std::string> registry, counts;
    std::map<std::string, FileState> shell_folder;  // the Programs folder's "Removal Test"
    bool operator==(const State&) const = default;
  };
  State Now() const {
    std::vector<std::string> folder = platform::toolkit::ShellFolderLevelPaths("Removal Test");
    EXPECT_EQ(folder.size(), 1u);
    std::map<std::string, FileState> shell;
    if (!folder.empty() && GetFileAttributesA(folder[0].c_str()) != INVALID_FILE_ATTRIBUTES) {
      shell = TreeOf(folder[0] + "\\");
      // TreeOf gives an empty map both for a missing folder and for an empty one, so this entry
      // marks that the folder exists. It cannot collide with a real one, as SnapshotTree skips
      // ".". A folder holding one link thus has size 2.
      shell["."] = {};
    }
    return {TreeOf(app), RegistryOf(HKEY_CURRENT_USER, kTestKey), CountsOf(shared), shell};
  }
};

// If the action cannot be opened, the change is not made. An ASSERT that fails inside the change
// leaves only the lambda, so the action is still closed afterwards. With commit false the action
// is aborted, but what the change did stays on disk.
void Install(const std::string& key, const std::string& data, const std::function<void()>& change,
             bool commit = true) {
  ASSERT_EQ(Kit().NewAction(key, data), 0) << key << " " << data;
  change();
  ASSERT_EQ(commit ? Kit().CommitAction() : Kit().AbortAction(), 0);
}

// The installation that the rollback tests undo: every kind of change the toolkit images,
// an aborted copy that left its empty file, and a copy still open when the installer died.
void InstallEverything(const Machine& m) {
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  const std::string sub = m.app + "Sub";
  Install("CreateDir", Quoted(sub), [&] { CreateDirectoryA(sub.c_str(), nullptr); });
  Install("PrivateFile", Quoted(sub + "\\NEW.TXT"),
          [&] { WriteFileBytes(sub + "\\NEW.TXT", "new"); });
  // This is the third action of the log, and its backup is named after that number: tests look for
  // 3.BAK. Putting another action before it means changing those names too.
  Install("SharedFile", Quoted(m.app, "QLRT32.DLL"), [&] {
    // The old library is read-only, and a read-only file can be neither deleted nor overwritten
    // until the attribute is cleared. The rollback must bring back that attribute along with the
    // contents and times.
    SetFileAttributesA(m.shared.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(m.shared.c_str());  // replaced as the version installer does: a new file
    WriteFileBytes(m.shared, "a newer library");
    SetCount(m.shared, 2);
  });
  // One action creates two keys, Made and Made\Deeper. The registry comparison covers the whole
  // test key, so undoing only the deepest level would be caught.
  Install("RegKey", Quoted(kTestKeyName, "Made\\Deeper"),
          [&] { MakeKey(HKEY_CURRENT_USER, kTestKey + "\\Made\\Deeper"); });
  Install("RegValue", Quoted(kTestKeyName, "Keep"),
          [&] { SetString(HKEY_CURRENT_USER, kTestKey, "Keep", "after"); });
  Install("RegValue", Quoted(kTestKeyName + "\\Made", "New"),
          [&] { SetString(HKEY_CURRENT_USER, kTestKey + "\\Made", "New", "x"); });
  Install("ShellFolder", Quoted("Removal Test"),
          [&] { ASSERT_NE(Kit().fCreateShellFolder("Removal Test"), 0); });
  // This depends on two earlier actions: the shell folder has to exist, and the link points at
  // NEW.TXT in Sub.
  Install("ShellLink", Quoted("Removal Test", "Quillora's Notes"), [&] {
    ASSERT_NE(Kit().fCreateShellLink("Removal Test", "Quillora's Notes", sub + "\\NEW.TXT", ""), 0);
  });
  Install(
      "PrivateFile", Quoted(m.app + "EMPTY.TXT"), [&] { WriteFileBytes(m.app + "EMPTY.TXT", ""); },
      false);
  // Opened but neither committed nor aborted, with its file half written. It must stay the last
  // action here, because KillInstaller checks that the final action in the log is still open.
  ASSERT_EQ(Kit().NewAction("PrivateFile", Quoted(sub + "\\KILLED.TXT")), 0);
  WriteFileBytes(sub + "\\KILLED.TXT", "half");
}

// The installer dies here: its handle goes (the writer's Disable stands in for that, and
// leaves the open action open), and its last write was cut short.
void KillInstaller(const Machine& m) {
  ASSERT_EQ(Kit().DisableLogging(), 0);
  std::string bytes = ReadFileBytes(m.log);
  // The appended record stops inside its quoted path, with no closing quote and no line end, as a
  // write cut off halfway would leave it.
  WriteFileBytes(m.log, bytes + "BEGIN\t99\tPrivateFile\t\"C:\\Elsewh");
  // Parsing the log again proves the setup itself: the cut-off record is recognized as torn, and
  // the last action listed is still open. Without these checks a rollback test could pass on a log
  // that was never damaged.
  platform::InstallLogContents log = platform::ParseInstallLog(ReadFileBytes(m.log));
  ASSERT_TRUE(log.torn_last);
  ASSERT_EQ(log.actions.back().state, platform::LogActionState::kOpen);
}

TEST(RollbackTest, AKilledInstallationIsPutBackExactlyAndLeavesNothingBehind) {
  Machine m;
  // Taken before logging starts, so it is the state that the rollback is measured against at the
  // end.
  const Machine::State before = m.Now();
  InstallEverything(m);
  KillInstaller(m);
  // These checks guard against an empty success: if the installation had changed nothing, the
  // comparisons after the rollback would hold without the program doing any work.
  ASSERT_NE(m.Now(), before);
  ASSERT_EQ(m.Now().shell_folder.size(), 2u) << "the folder and its link";
  ASSERT_TRUE(FileExists(m.log + ".BAK\\3.BAK")) << "the replaced library was saved";

  // A log left by an interrupted installation is run with "-e" and "-f", which undoes it without
  // asking. This run must be silent as well as successful, as the next lines check.
  Finished run = RunRemoval("-n " + m.log + " -e 1 -f", m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(run.output, "");
  Machine::State after = m.Now();
  EXPECT_EQ(after.files, before.files) << "bytes, attributes and times of every file";
  EXPECT_EQ(after.registry, before.registry);
  EXPECT_EQ(after.counts, before.counts);
  EXPECT_TRUE(TreeOf(m.temp).empty()) << "the log and the backups are gone";
}

TEST(RollbackTest, WaitsForTheInstallerToEndFirst) {
  Machine m;
  const Machine::State before = m.Now();
  InstallEverything(m);
  KillInstaller(m);
  // A process that cannot end until it is let go stands in for the installer.
  platform::UniqueKernelHandle installer_thread;
  platform::UniqueKernelHandle installer =
      Start("", m.root / "installer.out", CREATE_SUSPENDED, installer_thread.put());
  const std::string out = m.root / "instremove.out";
  platform::UniqueKernelHandle removal =
      Start("-n " + m.log + " -e 3 -f -w " + std::to_string(GetProcessId(installer.get())), out);
  // Two seconds without ending shows that the program is waiting; the next two checks show that it
  // has not started work in the meantime.
  EXPECT_EQ(WaitForSingleObject(removal.get(), 2000), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(FileExists(m.log)) << "nothing is touched while the installer runs";
  EXPECT_NE(m.Now(), before);
  ResumeThread(installer_thread.get());
  Finished run = WaitForEnd(removal, out);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(m.Now(), before);
}

TEST(RollbackTest, AFileInUseIsReportedTheRestGoesOnAndASecondRunFinishes) {
  Machine m;
  const Machine::State before = m.Now();
  InstallEverything(m);
  KillInstaller(m);
  const std::string busy = m.app + "Sub\\NEW.TXT";
  Finished first;
  {
    // Sharing is granted for reading only, so deleting the file fails for as long as this handle
    // is open. The braces close it before the second run, which must then succeed.
    platform::UniqueFile in_use(CreateFileA(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(in_use);
    first = RunRemoval("-n " + m.log + " -e 2 -f", m.root);
  }
  // Exit code 3 stands for a run that left something a later run can finish, in contrast to 0
  // where nothing more can be done. The log and the backups have to survive such a run, because
  // the second one works from them.
  EXPECT_EQ(first.exit_code, 3u);
  EXPECT_NE(first.output.find(busy + ": "), std::string::npos) << first.output;
  Machine::State partly = m.Now();
  EXPECT_EQ(partly.registry, before.registry) << "the rest went on";
  EXPECT_EQ(partly.counts, before.counts);
  // The comparison of all files cannot be used yet, as NEW.TXT and its directory are still there,
  // so the restored library is checked alone.
  EXPECT_EQ(partly.files.at("QLRT32.DLL"), before.files.at("QLRT32.DLL"));
  EXPECT_TRUE(partly.files.count("Sub\\NEW.TXT"));
  EXPECT_TRUE(FileExists(m.log)) << "kept for the second run";
  EXPECT_TRUE(FileExists(m.log + ".BAK\\3.BAK"));

  Finished second = RunRemoval("-n " + m.log + " -e 2 -f", m.root);
  EXPECT_EQ(second.exit_code, 0u) << second.output;
  EXPECT_EQ(m.Now(), before);
  EXPECT_TRUE(TreeOf(m.temp).empty());
}

TEST(RollbackTest, ALogThatCannotBeTrustedRemovesNothing) {
  Machine m;
  InstallEverything(m);
  ASSERT_EQ(Kit().DisableLogging(), 0);
  const Machine::State installed = m.Now();
  // The contents are read after logging is disabled, so the log is complete and at rest. The
  // broken variants below are built from this copy while the real log stays as it is.
  const std::string good_log = ReadFileBytes(m.log);

  struct Case {
    const char* name;
    std::string bytes;  // the log's contents; empty for a missing log
    const char* said;
  };
  std::string corrupt = good_log;
  // The index lands on the first M, turning COMMIT into COXMIT. The records after it are intact,
  // so this is damage inside the log and not a torn end, which a rollback accepts.
  corrupt[corrupt.find("COMMIT") + 2] = 'X';  // a damaged line in the middle
  // The second case swaps the first line for a well-formed header with another version and keeps
  // the rest, skipping the old line and its two end characters. It can be refused only for its
  // version, not for its form.
  const Case cases[] = {
      {"a text file", "Hello\r\nC:\\App\\QLRT32.DLL\r\n", "is not an install log"},
      {"another major version",
       platform::EncodeLogRecord(0, "INSTALL-LOG", {"2", "0"}) +
           good_log.substr(good_log.find("\r\n") + 2),
       "is not an install log"},
      {"a corrupt record", corrupt, "is damaged"},
      {"a missing log", "", "cannot be read"},
  };
  for (const Case& c : cases) {
    const std::string path = m.temp + "CASE.LOG";
    // Removing the file left by the previous case matters most for the last one: its empty bytes
    // mean that nothing is written, and the log must really be missing.
    DeleteFileA(path.c_str());
    if (!c.bytes.empty()) WriteFileBytes(path, c.bytes);
    Finished run = RunRemoval("-n " + path + " -e 1 -f", m.root);
    EXPECT_EQ(run.exit_code, 2u) << c.name;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << c.name << ": " << run.output;
    EXPECT_NE(run.output.find("Nothing was removed."), std::string::npos) << c.name;
    EXPECT_EQ(m.Now(), installed) << c.name;
    // A refused log is left where it was, and a missing one is not created.
    EXPECT_EQ(FileExists(path), !c.bytes.empty()) << c.name;
  }
  // The same arguments without -f are not accepted: the program prints its usage and exits with 1,
  // although the log itself is good. The machine must be unchanged here too.
  Finished usage = RunRemoval("-n " + m.log + " -e 1", m.root);
  EXPECT_EQ(usage.exit_code, 1u);
  EXPECT_NE(usage.output.find("Usage: instremove -n <install log>"), std::string::npos);
  EXPECT_EQ(m.Now(), installed);
}

TEST(RollbackTest, AReplacedFileWithNoSavedCopyIsKeptAndTold) {
  Machine m;
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  {
    // Held open by another program when its action opened: no copy could be taken; the
    // installer replaced it once it was freed.
    platform::UniqueFile held(CreateFileA(m.shared.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    ASSERT_EQ(Kit().NewAction("PrivateFile", Quoted(m.shared)), 0);
  }
  SetFileAttributesA(m.shared.c_str(), FILE_ATTRIBUTE_NORMAL);
  WriteFileBytes(m.shared, "a newer library");
  ASSERT_EQ(Kit().CommitAction(), 0);
  ASSERT_EQ(Kit().DisableLogging(), 0);

  Finished run = RunRemoval("-n " + m.log + " -e 1 -f", m.root);
  // The file could not be restored, yet the code is 0 and not 3: the earlier contents are gone for
  // good, so keeping the log for another run would gain nothing. The message below is how the user
  // learns of it.
  EXPECT_EQ(run.exit_code, 0u) << "no second run could do more: " << run.output;
  EXPECT_NE(run.output.find(m.shared + ": no copy of the earlier file was saved"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFileBytes(m.shared), "a newer library") << "never deleted";
}

// A file that could not be looked at when its action opened gets no image: the action is
// refused and on no record. An installer that went on all the same (its user declined to
// quit) and replaced it leaves a log from which a rollback cannot take the file for absent:
// it stays.
TEST(RollbackTest, AFileThatCouldNotBeReadBeforeItsChangeIsNeverDeleted) {
  Machine m;
  const std::string unreadable = m.app + "SETTINGS.DAT";
  WriteFileBytes(unreadable, "the user's");
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  {
    // Replaces one Windows call for the length of the braces. The lookup of this one path fails as
    // if access were denied, and other paths go on to the original, so the rest of the toolkit
    // works as usual.
    platform::Replaced<&platform::WindowsServices::FindFirstFileA> denied(
        [&](LPCSTR path, LPWIN32_FIND_DATAA found) {
          if (std::string(path) != unreadable) return denied.original()(path, found);
          // NewAction is expected to return this very code, so it has to be set before the failing
          // handle is returned.
          SetLastError(ERROR_ACCESS_DENIED);
          return INVALID_HANDLE_VALUE;
        });
    ASSERT_EQ(Kit().NewAction("PrivateFile", Quoted(unreadable)), ERROR_ACCESS_DENIED);
  }
  WriteFileBytes(unreadable, "the installer's");
  // There is no open action to commit after the refusal, and the same error comes back. The next
  // action shows that logging carries on, so the log ends up with a record of NEW.TXT but none of
  // this file.
  EXPECT_EQ(Kit().CommitAction(), ERROR_ACCESS_DENIED);
  Install("PrivateFile", Quoted(m.app + "NEW.TXT"), [&] { WriteFileBytes(m.app + "NEW.TXT", "n"); });
  ASSERT_EQ(Kit().DisableLogging(), 0);

  Finished run = RunRemoval("-n " + m.log + " -e 1 -f", m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(ReadFileBytes(unreadable), "the installer's") << "never deleted";
  EXPECT_FALSE(FileExists(m.app + "NEW.TXT")) << "what is on record is rolled back";
}

// A log appended to by someone else names another file as the "copy" of one it claims was
// replaced: the rollback neither copies that file over anything nor deletes it.
TEST(RollbackTest, AForgedBackupIsNeitherPutBackNorDeleted) {
  Machine m;
  // It lies in the scratch root, neither in the application directory nor in the log's backup
  // folder, so no genuine backup could have this path.
  const std::string victim = m.root / "SYSTEM.INI";
  const std::string target = m.app + "APP.INI";
  WriteFileBytes(victim, "[boot]\r\nshell=progman.exe\r\n");
  WriteFileBytes(target, "the application's settings");
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  Install("PrivateFile", Quoted(m.app + "NEW.TXT"),
          [&] { WriteFileBytes(m.app + "NEW.TXT", "n"); });
  ASSERT_EQ(Kit().DisableLogging(), 0);
  // The image claims that the target existed and that its earlier contents were saved in the
  // victim file. A rollback that believed it would write the victim's text over the settings and
  // then delete the victim with the other backups.
  platform::BeforeImage forged;
  forged.kind = platform::BeforeKind::kFile;
  forged.path = target;
  forged.existed = true;
  forged.attributes = FILE_ATTRIBUTE_ARCHIVE;
  forged.backup = victim;
  // A before record starts with the number of its action, followed by the fields of the image. The
  // number is 2 because the genuine log holds a single action, number 1.
  std::vector<std::string> fields{"2"};
  for (std::string& field : platform::EncodeBeforeImage(forged)) fields.push_back(field);
  // The added records form a complete session made with the toolkit's own encoder: enable, begin,
  // before, commit. They are valid in form, so the refusal has to come from where the named copy
  // lies.
  WriteFileBytes(m.log, ReadFileBytes(m.log) +
                            platform::EncodeLogRecord(0, platform::LogRecordKind::kEnable,
                                                      {m.log, "9", "2026-12-21T20:00:00Z"}) +
                            platform::EncodeLogRecord(0, platform::LogRecordKind::kBegin,
                                                      {"2", "PrivateFile", Quoted(target)}) +
                            platform::EncodeLogRecord(1, platform::LogRecordKind::kBefore, fields) +
                            platform::EncodeLogRecord(0, platform::LogRecordKind::kCommit, {"2"}));

  Finished run = RunRemoval("-n " + m.log + " -e 1 -f", m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(ReadFileBytes(victim), "[boot]\r\nshell=progman.exe\r\n") << "never deleted";
  EXPECT_EQ(ReadFileBytes(target), "the application's settings") << "never overwritten";
  EXPECT_FALSE(FileExists(m.app + "NEW.TXT")) << "the rest is rolled back";
  EXPECT_NE(run.output.find(target + ": the install log names a copy"), std::string::npos)
      << run.output;
}

// The first stage keeps the temporary log in a folder of its own: that folder goes with the
// log; any other stays.
TEST(RollbackTest, TheFirstStagesFolderGoesWithTheTemporaryLog) {
  // Everything but the folder's name is the same in both turns, so the name alone decides whether
  // it is removed. The folder is empty in either case once the log has gone.
  for (const auto& [name, goes] : {std::pair{"INSTMAIN.004", true}, std::pair{"Temp2", false}}) {
    SCOPED_TRACE(name);
    Machine m;
    const std::string folder = m.root / name;
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string log = folder + "\\INSTLOG.000";
    ASSERT_EQ(Kit().EnableLogging(log), 0);
    Install("PrivateFile", Quoted(m.app + "NEW.TXT"),
            [&] { WriteFileBytes(m.app + "NEW.TXT", "n"); });
    ASSERT_EQ(Kit().DisableLogging(), 0);

    Finished run = RunRemoval("-n " + log + " -e 1 -f", m.root);
    EXPECT_EQ(run.exit_code, 0u) << run.output;
    EXPECT_FALSE(FileExists(m.app + "NEW.TXT"));
    EXPECT_EQ(GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES, goes);
  }
}

// Any failure to open the key counts as absent, which is enough for keys the tests create and read
// in the same account.
bool KeyExists(HKEY hive, const std::string& path) {
  platform::UniqueRegKey opened;
  return RegOpenKeyExA(hive, path.c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

TEST(RollbackTest, SelfRegisteredComponentsAreUnregisteredBeforeTheirFilesGo) {
  Machine m;
  const Machine::State before = m.Now();
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  const std::string dll = m.app + "selfreg_server.dll";
  const std::string exe = m.app + "selfreg_app.exe";
  // The files are logged first and their registrations after them, so undoing has to run the other
  // way round. Once the DLL or the program is deleted, nothing is left that could be loaded or
  // started to take its registration back.
  for (const auto& [from, to] : {std::pair{"fixtures/selfreg_server.dll", dll},
                                 std::pair{"fixtures/selfreg_app.exe", exe}}) {
    Install("PrivateFile", Quoted(to), [&] {
      ASSERT_TRUE(CopyFileA(testing_support::BuildOutputPath(from).c_str(), to.c_str(), FALSE));
    });
  }
  Install("DllSelfRegister", Quoted(dll), [&] { ASSERT_EQ(Kit().DLLSelfRegister(dll), 0); });
  Install("ExeSelfRegister", Quoted(exe),
          [&] { ASSERT_EQ(Kit().SyncShell("\"" + exe + "\" /REGSERVER", 0), -1); });
  ASSERT_EQ(Kit().DisableLogging(), 0);
  // Confirms that both components really registered themselves; otherwise the checks after the
  // rollback would pass without any unregistering.
  ASSERT_TRUE(KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kServerInprocKey));
  ASSERT_TRUE(KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kAppCommandKey));

  Finished run = RunRemoval("-n " + m.log + " -e 1 -f", m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kServerClassKey));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kServerProgIdKey));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kAppProgIdKey));
  EXPECT_EQ(m.Now(), before);
}

// ---- Remote servers ----

// A remote server as the installer registers one, through the demo's stand-in for the
// remote-registration tool, which this directory holds: the installer and the removal program
// find the tool by name, here in the current directory, which they are started in.
struct RemoteServer {
  static constexpr char kClsid[] = "{6A0C2E44-9B1D-4C3F-8E57-1D2F3A4B5C21}";
  static constexpr char kProgId[] = "Quillora.RemovalTest";
  TempDirectory tool_directory;
  std::string file;
  char previous_directory[MAX_PATH + 1] = {};

  explicit RemoteServer(const Machine& m) : file(m.app + "TRREMOTE.VBR") {
    EXPECT_TRUE(CopyFileA(testing_support::BuildOutputPath("demo/binaries/CLIREG32.EXE").c_str(),
                          (tool_directory / "CLIREG32.EXE").c_str(), FALSE));
    GetCurrentDirectoryA(sizeof previous_directory, previous_directory);
    EXPECT_TRUE(SetCurrentDirectoryA(tool_directory.path().c_str()));
  }
  ~RemoteServer() { SetCurrentDirectoryA(previous_directory); }

  void CopyAndRegister(const char* copy_key = "PrivateFile") {
    Install(copy_key, Quoted(file), [&] {
      WriteFileBytes(file, std::string("QUILLORA REMOTE SERVER FILE 1\r\n") +
                               "AppDescription=Removal Test Server\r\nProgID=" + kProgId +
                               "\r\nCLSID=" + kClsid + "\r\n");
    });
    Install("RemoteRegister", Quoted(file), [&] { Register(); });
  }
  void Register() {
    registration::RegistrationEntry entry;
    entry.network_address = "pubserver.tarnridge.example";
    entry.network_protocol = "ncacn_ip_tcp";
    entry.authentication_level = 2;
    ASSERT_EQ(Kit().SyncShell(registration::RemoteRegistrationCommand(file, entry), SW_HIDE), -1);
  }
  bool Registered() const {
    return KeyExists(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kClsid + "\\RemoteServer") &&
           KeyExists(HKEY_CLASSES_ROOT, std::string(kProgId) + "\\CLSID");
  }
  std::string ToolRecord() const { return ReadFileBytes(tool_directory / "CLIREG32.TXT"); }
};

std::map<std::string, std::string> RemoteServerKeys() {
  std::map<std::string, std::string> keys =
      RegistryOf(HKEY_CLASSES_ROOT, std::string("CLSID\\") + RemoteServer::kClsid);
  keys.merge(RegistryOf(HKEY_CLASSES_ROOT, RemoteServer::kProgId));
  return keys;
}

TEST(RollbackTest, ARemoteServerIsUnregisteredBeforeItsFileGoes) {
  Machine m;
  // Another program keeps a value under the ProgID: it stays.
  SetString(HKEY_CLASSES_ROOT, RemoteServer::kProgId, "Owner", "another program");
  const Machine::State before = m.Now();
  const std::map<std::string, std::string> keys_before = RemoteServerKeys();
  RemoteServer server(m);
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  server.CopyAndRegister();
  ASSERT_EQ(Kit().DisableLogging(), 0);
  ASSERT_TRUE(server.Registered());

  Finished run = RunRemoval("-n " + m.log + " -e 1 -f", m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_FALSE(server.Registered());
  EXPECT_EQ(RemoteServerKeys(), keys_before);
  EXPECT_EQ(m.Now(), before);
  EXPECT_NE(server.ToolRecord().find("CLIREG32.EXE /u \"" + server.file + "\"\r\n"),
            std::string::npos)
      << server.ToolRecord();
}

// As the other registrations: a server whose registration file stays (it was there before)
// stays registered; one that goes is unregistered; a tool that cannot be run is told, and the
// file stays with its registration for a second run.
TEST(UninstallTest, ARemoteServerIsUnregisteredWhenItsFileGoes) {
  struct Case {
    const char* name;
    bool there_before;
    bool tool_there;
    DWORD exit_code;
    bool registered_after;
  };
  for (const Case& c :
       {Case{"brought by the installation", false, true, 0, false},
        Case{"there before", true, true, 0, true}, Case{"no tool to run", false, false, 3, true}}) {
    SCOPED_TRACE(c.name);
    Machine m;
    RemoteServer server(m);
    if (c.there_before) server.CopyAndRegister();
    ASSERT_EQ(Kit().EnableLogging(m.log), 0);
    server.CopyAndRegister();
    ASSERT_EQ(Kit().DisableLogging(), 0);
    ASSERT_EQ(Kit().DiscardBackups(), 0);
    ASSERT_TRUE(server.Registered());
    if (!c.tool_there) DeleteFileA((server.tool_directory / "CLIREG32.EXE").c_str());

    testing_support::RegisterUninstallEntryFor(m.log);
    Finished run = RunRemoval("-n " + m.log + " -q", m.root);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    EXPECT_EQ(server.Registered(), c.registered_after);
    EXPECT_EQ(FileExists(server.file), c.registered_after);
    const bool told = run.output.find(server.file +
                                      ": the remote-registration tool CLIREG32.EXE could not be "
                                      "run") != std::string::npos;
    EXPECT_EQ(told, !c.tool_there) << run.output;
    if (!c.tool_there) {
      EXPECT_NE(run.output.find(server.file +
                                ": it stays while its registration could not be taken back"),
                std::string::npos)
          << run.output;
      EXPECT_TRUE(FileExists(m.log)) << "kept for a second run";
    }
    // Left as the case found it for the next one.
    for (const std::string& key :
         {std::string("CLSID\\") + RemoteServer::kClsid, std::string(RemoteServer::kProgId)})
      registry_testing::DeleteKeyTree(HKEY_CLASSES_ROOT, key);
  }
}

// ---- Uninstall ----

const std::string kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A finished installation as the installer ends one: the log placed in the application
// directory, the removal program registered with it, the backups discarded.
struct Installed {
  // Declared first because the paths below are built from it. The system file and the new shared
  // file lie in the root and not in the application directory, so Machine::Now does not see them
  // and tests check them one by one.
  Machine m;
  std::string placed = m.app + "UNINST.LOG";
  std::string entry = kUninstallKey + "\\UNINST #7";
  std::string own = m.app + "Own\\";
  std::string system_file = m.root / "SYS.DLL";
  std::string new_shared = m.root / "NEWSHARE.DLL";

  // more: further changes of the installation, made before its log is placed.
  explicit Installed(const std::function<void(const Machine&)>& more = {}) {
    WriteFileBytes(m.app + "KEEP.INI", "the user's own settings");
    EXPECT_EQ(Kit().EnableLogging(m.log), 0);
    Install("CreateDir", Quoted(m.app + "Own"), [&] { CreateDirectoryA(own.c_str(), nullptr); });
    Install("PrivateFile", Quoted(own, "PROGRAM.EXE"),
            [&] { WriteFileBytes(own + "PROGRAM.EXE", "p"); });
    Install("PrivateFile", Quoted(m.app + "KEEP.INI"),
            [&] { WriteFileBytes(m.app + "KEEP.INI", "settings the installer wrote"); });
    Install("SharedFile", Quoted(m.app, "QLRT32.DLL"), [&] {
      SetFileAttributesA(m.shared.c_str(), FILE_ATTRIBUTE_NORMAL);
      WriteFileBytes(m.shared, "a newer library");
      SetCount(m.shared, 2);
    });
    Install("SharedFile", Quoted(new_shared), [&] {
      WriteFileBytes(new_shared, "shared");
      SetCount(new_shared, 1);
    });
    Install("SystemFile", Quoted(system_file), [&] { WriteFileBytes(system_file, "system"); });
    Install("RegKey", Quoted(kTestKeyName, "Settings"),
            [&] { MakeKey(HKEY_CURRENT_USER, kTestKey + "\\Settings"); });
    Install("RegValue", Quoted(kTestKeyName + "\\Settings", "Path"),
            [&] { SetString(HKEY_CURRENT_USER, kTestKey + "\\Settings", "Path", own); });
    Install("RegValue", Quoted(kTestKeyName, "Added"),
            [&] { SetString(HKEY_CURRENT_USER, kTestKey, "Added", "1"); });
    if (more) more(m);
    EXPECT_EQ(Kit().NewAction("PrivateFile", Quoted(placed)), 0);
    EXPECT_TRUE(CopyFileA(m.log.c_str(), placed.c_str(), FALSE));
    EXPECT_EQ(Kit().EnableLogging(placed), 0);
    EXPECT_EQ(Kit().CommitAction(), 0);
    DeleteFileA(m.log.c_str());
    SetString(HKEY_LOCAL_MACHINE, entry, "DisplayName", "Quillora Rirovoz");
    SetString(HKEY_LOCAL_MACHINE, entry, "UninstallString",
              installlog::BuildRemovalCommandLine("C:\\WINDOWS\\instremove.exe", placed,
                                                  installlog::kRemovalForLater, std::nullopt));
    EXPECT_EQ(Kit().DisableLogging(), 0);
    EXPECT_EQ(installlog::VouchForPlacedLog({placed, "", entry.substr(kUninstallKey.size() + 1)}),
              0u);
    EXPECT_EQ(Kit().DiscardBackups(), 0);
  }
};

TEST(UninstallTest, AQuietRunRemovesWhatWasInstalledAndKeepsWhatWasThereBefore) {
  Installed installed;
  const Machine& m = installed.m;
  ASSERT_TRUE(TreeOf(m.temp).empty())
      << "a finished installation leaves nothing in the temporary folder";
  Finished run = RunRemoval("-n " + installed.placed + " -q", m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_NE(run.output.find("Quillora Rirovoz was removed."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(installed.new_shared + ": a shared file"), std::string::npos)
      << "a quiet run keeps a shared file at no count, and says so: " << run.output;

  std::map<std::string, FileState> files = TreeOf(m.app);
  EXPECT_FALSE(files.count("Own\\")) << "its own directory and file went";
  EXPECT_EQ(files.at("KEEP.INI").bytes, "settings the installer wrote") << "there before: kept";
  EXPECT_EQ(files.at("QLRT32.DLL").bytes, "a newer library") << "still used by another program";
  EXPECT_FALSE(files.count("UNINST.LOG")) << "the log went last";
  // The installation raised the count to 2, and the uninstall takes off its own user: 2 becomes 1,
  // stored as a double word. As one user remains, the library stays.
  EXPECT_EQ(CountsOf(m.shared).begin()->second, std::string("4:\x01\0\0\0", 6)) << "one user fewer";
  // Here the count was 1, so it drops to nothing and the value itself is removed. The file is kept
  // all the same, because a quiet run has nobody to ask about deleting it.
  EXPECT_TRUE(CountsOf(installed.new_shared).empty());
  EXPECT_TRUE(FileExists(installed.new_shared));
  EXPECT_TRUE(FileExists(installed.system_file)) << "system files stay";
  std::map<std::string, std::string> registry = RegistryOf(HKEY_CURRENT_USER, kTestKey);
  EXPECT_FALSE(registry.count(kTestKey + "\\Settings\\"));
  EXPECT_FALSE(registry.count(kTestKey + "\\:Added"));
  // This value was never touched by the installation, so it must survive in the same key from
  // which Added was removed.
  EXPECT_EQ(registry.at(kTestKey + "\\:Keep"), std::string("1:before\0", 9));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, installed.entry));
}

// ---- Profile entries ----

// A settings file that was there before (its entries S/Kept, S/Changed=old, S/Empty= and a
// comment) and one the installation makes.
struct SettingsFiles {
  explicit SettingsFiles(const Machine& m)
      : old_file(m.root / "OLD.INI"), new_file(m.root / "NEW.INI") {
    WriteFileBytes(old_file, "; the user's\r\n[S]\r\nKept=1\r\nChanged=old\r\nEmpty=\r\n");
  }
  // The installation's entries, each on record before it is written.
  void Write() const {
    for (const auto& [file, key, value] :
         {std::tuple{old_file, "Changed", "new"}, std::tuple{old_file, "Added", "x"},
          std::tuple{old_file, "Empty", "filled"}, std::tuple{new_file, "First", "1"},
          std::tuple{new_file, "Second", "2"}}) {
      Install("ProfileEntry", "\"" + file + "\", \"S\", \"" + key + "\"",
              [&] { WritePrivateProfileStringA("S", key, value, file.c_str()); });
    }
  }
  std::optional<std::string> Value(const std::string& file, const char* key) const {
    return platform::ProfileEntryValue(file, "S", key);
  }
  std::string old_file, new_file;
};

TEST(RollbackTest, ProfileEntriesGoBackAndAProfileFileTheInstallationMadeGoes) {
  Machine m;
  SettingsFiles settings(m);
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  settings.Write();
  // Killed once this entry was written, before its action was closed.
  ASSERT_EQ(Kit().NewAction("ProfileEntry", "\"" + settings.new_file + "\", \"S\", \"Third\""), 0);
  WritePrivateProfileStringA("S", "Third", "3", settings.new_file.c_str());
  KillInstaller(m);

  Finished run = RunRemoval("-n " + m.log + " -e 1 -f", m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(settings.Value(settings.old_file, "Kept"), "1");
  EXPECT_EQ(settings.Value(settings.old_file, "Changed"), "old");
  EXPECT_EQ(settings.Value(settings.old_file, "Empty"), "") << "an empty value is a value";
  EXPECT_EQ(settings.Value(settings.old_file, "Added"), std::nullopt);
  EXPECT_FALSE(FileExists(settings.new_file)) << "made by the installation, left empty";
  EXPECT_TRUE(TreeOf(m.temp).empty());
}

// An uninstall takes out what the installation added and puts back what it wrote over, only
// while each still holds what it wrote; a settings file it made goes once empty, and stays
// with another program's entries in it.
TEST(UninstallTest, ProfileEntriesAsWrittenGoBackAndChangedOnesStay) {
  std::optional<SettingsFiles> settings;
  Installed installed([&](const Machine& m) {
    settings.emplace(m);
    settings->Write();
  });
  const std::string& old_file = settings->old_file;
  const std::string& new_file = settings->new_file;
  WritePrivateProfileStringA("S", "Empty", "the user's", old_file.c_str());
  WritePrivateProfileStringA("T", "Other", "another program's", new_file.c_str());

  Finished run = RunRemoval("-n " + installed.placed + " -q", installed.m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(settings->Value(old_file, "Changed"), "old");
  EXPECT_EQ(settings->Value(old_file, "Added"), std::nullopt);
  EXPECT_EQ(settings->Value(old_file, "Empty"), "the user's");
  EXPECT_EQ(settings->Value(old_file, "Kept"), "1");
  EXPECT_EQ(settings->Value(new_file, "First"), std::nullopt);
  EXPECT_EQ(platform::ProfileEntryValue(new_file, "T", "Other"), "another program's");
  EXPECT_NE(run.output.find("These settings were put back as they were before the "
                            "installation:\r\n\r\n" +
                            old_file + " [S] Changed\r\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(old_file + " [S] Empty: the entry was changed after the installation"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(new_file + ": the file holds entries the installation did not make"),
            std::string::npos)
      << run.output;

  // Without another program's entry, the file the installation made goes with its entries.
  ASSERT_TRUE(DeleteFileA(new_file.c_str()));
  Installed again([&](const Machine&) { settings->Write(); });
  ASSERT_TRUE(FileExists(new_file));
  run = RunRemoval("-n " + again.placed + " -q", again.m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_FALSE(FileExists(new_file));
}

// The placed log lives in the directories the installation made, and is on record as a file
// the installation made; an uninstall and the rollback of a hand-off that failed both remove
// them once the log has gone, also when a person names the log relative to where they are.
TEST(UninstallTest, TheDirectoriesHoldingThePlacedLogGoAfterTheLog) {
  struct Case {
    const char* mode;
    bool relative;
  };
  for (const Case& c : {Case{" -q", false}, Case{" -e 1 -f", false}, Case{" -q", true}}) {
    SCOPED_TRACE(std::string(c.mode) + (c.relative ? " relative" : ""));
    Machine m;
    const Machine::State before = m.Now();
    const std::string outer = m.app + "Tarn Ridge";
    const std::string inner = outer + "\\Demo";
    const std::string placed = inner + "\\UNINST.LOG";
    ASSERT_EQ(Kit().EnableLogging(m.log), 0);
    Install("CreateDir", Quoted(outer), [&] { CreateDirectoryA(outer.c_str(), nullptr); });
    Install("CreateDir", Quoted(inner), [&] { CreateDirectoryA(inner.c_str(), nullptr); });
    Install("PrivateFile", Quoted(inner + "\\", "DEMO.EXE"),
            [&] { WriteFileBytes(inner + "\\DEMO.EXE", "p"); });
    ASSERT_EQ(Kit().NewAction("PrivateFile", Quoted(placed)), 0);
    // The order matters as in Installed: the log is copied while the action that records the copy
    // is open, and the commit is then written to the copy.
    ASSERT_TRUE(CopyFileA(m.log.c_str(), placed.c_str(), TRUE));
    ASSERT_EQ(Kit().EnableLogging(placed), 0);
    ASSERT_EQ(Kit().CommitAction(), 0);
    DeleteFileA(m.log.c_str());
    ASSERT_EQ(Kit().DisableLogging(), 0);
    ASSERT_EQ(Kit().DiscardBackups(), 0);

    // The current directory belongs to the whole test process and is inherited by the program it
    // starts. It is put back right after the run, since later tests rely on it and a directory in
    // use as the current one cannot be deleted.
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    if (c.relative) SetCurrentDirectoryA(m.app.c_str());
    testing_support::RegisterUninstallEntryFor(placed);
    // The log's name contains a space and is passed without quotes, in both the full and the
    // relative form, so the program has to read past the space up to the next option.
    Finished run =
        RunRemoval("-n " + (c.relative ? "Tarn Ridge\\Demo\\UNINST.LOG" : placed) + c.mode, m.root);
    SetCurrentDirectoryA(here);
    EXPECT_EQ(run.exit_code, 0u) << run.output;
    EXPECT_EQ(m.Now().files, before.files) << run.output;
  }
}

// A product made its vendor's key, and a later product of the same vendor keeps its own key
// and value in it: removing the first takes only what the first put there, whether it is
// uninstalled or rolled back, and says why the vendor's key stays.
TEST(UninstallTest, AKeyTheInstallationMadeStaysWhileAnotherProductKeepsItsOwnInIt) {
  for (const char* mode : {" -q", " -e 1 -f"}) {
    SCOPED_TRACE(mode);
    Machine m;
    const std::string vendor = kTestKey + "\\Vendor";
    ASSERT_EQ(Kit().EnableLogging(m.log), 0);
    Install("RegKey", Quoted(kTestKeyName, "Vendor\\Product"),
            [&] { MakeKey(HKEY_CURRENT_USER, vendor + "\\Product"); });
    Install("RegValue", Quoted(kTestKeyName + "\\Vendor\\Product", "Dictionary"),
            [&] { SetString(HKEY_CURRENT_USER, vendor + "\\Product", "Dictionary", "QL.DAT"); });
    ASSERT_EQ(Kit().DisableLogging(), 0);
    ASSERT_EQ(Kit().DiscardBackups(), 0);
    // Written after logging has ended, so it appears in no record. The vendor key then holds
    // something the installation did not make, which is the reason it must stay.
    SetString(HKEY_CURRENT_USER, vendor + "\\Other", "Its", "own");

    testing_support::RegisterUninstallEntryFor(m.log);
    Finished run = RunRemoval("-n " + m.log + mode, m.root);
    EXPECT_EQ(run.exit_code, 0u) << run.output;
    std::map<std::string, std::string> registry = RegistryOf(HKEY_CURRENT_USER, vendor);
    EXPECT_FALSE(registry.count(vendor + "\\Product\\")) << "the product's own key went";
    EXPECT_EQ(registry.at(vendor + "\\Other\\:Its"), std::string("1:own\0", 6))
        << "the other product's key and value stay";
    EXPECT_NE(run.output.find(kTestKeyName + "\\Vendor: the key holds entries the installation "
                                             "did not make"),
              std::string::npos)
        << run.output;
    // RegDeleteKeyA refuses a key that still has subkeys, so the inner one goes first. Without
    // this cleanup the vendor key would already exist in the second turn, and would stay for being
    // there before instead of for what it holds.
    RegDeleteKeyA(HKEY_CURRENT_USER, (vendor + "\\Other").c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, vendor.c_str());
  }
}

// An uninstall takes back only the registration of a component that goes with it: not that
// of a shared one another program still counts on, nor that of one that was there before.
TEST(UninstallTest, AComponentIsUnregisteredOnlyWhenItGoes) {
  // The first two flags set the scene before the run; the last two say whether the registration
  // and the file should still be there after it.
  struct Case {
    const char* name;
    bool there_before;
    bool shared_with_another;
    bool registered_after;
    bool file_after;
  };
  for (const Case& c : {Case{"brought by the installation", false, false, false, false},
                        Case{"shared with another program", false, true, true, true},
                        Case{"there before", true, false, true, true},
                        Case{"replaced after the installation", false, false, true, true}}) {
    SCOPED_TRACE(c.name);
    Machine m;
    const std::string dll = m.app + "selfreg_server.dll";
    const std::string fixture = testing_support::BuildOutputPath("fixtures/selfreg_server.dll");
    // Copied and registered before logging starts, so the log's image shows the file as already
    // existing, and the uninstall must leave both it and its registration.
    if (c.there_before) {
      ASSERT_TRUE(CopyFileA(fixture.c_str(), dll.c_str(), FALSE));
      ASSERT_EQ(Kit().DLLSelfRegister(dll), 0);
    }
    ASSERT_EQ(Kit().EnableLogging(m.log), 0);
    Install(c.shared_with_another ? "SharedFile" : "PrivateFile", Quoted(dll), [&] {
      ASSERT_TRUE(CopyFileA(fixture.c_str(), dll.c_str(), FALSE));
      if (c.shared_with_another) SetCount(dll, 1);
    });
    Install("DllSelfRegister", Quoted(dll), [&] { ASSERT_EQ(Kit().DLLSelfRegister(dll), 0); });
    ASSERT_EQ(Kit().DisableLogging(), 0);
    ASSERT_EQ(Kit().DiscardBackups(), 0);
    // The installation left the count at 1; the second user makes it 2. The uninstall lowers it to
    // 1 again, so the component is still counted on and must stay registered.
    if (c.shared_with_another) SetCount(dll, 2);  // another program came to use it
    // Somebody else's file took its place: the removal program neither loads nor deletes it.
    const bool replaced = std::string(c.name) == "replaced after the installation";
    // Extra bytes at the end are enough to make the contents differ from what was installed, while
    // name and place stay the same.
    if (replaced) WriteFileBytes(dll, ReadFileBytes(dll) + "another build");

    testing_support::RegisterUninstallEntryFor(m.log);
    Finished run = RunRemoval("-n " + m.log + " -q", m.root);
    EXPECT_EQ(run.exit_code, 0u) << run.output;
    // Compares two truth values, so the message must appear in the replaced case and must be
    // absent in the other three.
    EXPECT_EQ(run.output.find(dll + ": the file is not the one the installation registered") !=
                  std::string::npos,
              replaced)
        << run.output;
    EXPECT_EQ(KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kServerInprocKey), c.registered_after);
    EXPECT_EQ(FileExists(dll), c.file_after);
    if (c.shared_with_another) {
      EXPECT_EQ(CountsOf(dll).begin()->second, std::string("4:\x01\0\0\0", 6));
    }
  }
}

// Taking back the new component's registration took the old one's too: a rollback that puts
// the old file back registers it again.
TEST(RollbackTest, AReplacedRegisteredComponentIsRegisteredAgain) {
  Machine m;
  const std::string dll = m.app + "selfreg_server.dll";
  const std::string fixture = testing_support::BuildOutputPath("fixtures/selfreg_server.dll");
  ASSERT_TRUE(CopyFileA(fixture.c_str(), dll.c_str(), FALSE));
  // The old component is registered before logging starts, and the same build is then installed
  // over it. Both use the same keys, so unregistering the new one removes the old registration as
  // well, and the key can only be there at the end if the program registered the restored file
  // again.
  ASSERT_EQ(Kit().DLLSelfRegister(dll), 0);
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  Install("PrivateFile", Quoted(dll),
          [&] { ASSERT_TRUE(CopyFileA(fixture.c_str(), dll.c_str(), FALSE)); });
  Install("DllSelfRegister", Quoted(dll), [&] { ASSERT_EQ(Kit().DLLSelfRegister(dll), 0); });
  ASSERT_EQ(Kit().DisableLogging(), 0);

  Finished run = RunRemoval("-n " + m.log + " -e 1 -f", m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_TRUE(FileExists(dll));
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, selfreg_fixture::kServerInprocKey))
      << "registered as it was before the installation: " << run.output;
}

// A component whose registration cannot be taken back keeps its file, and a second run tries
// both again.
// The installer reads a count kept as a double word, as 4 bytes of binary data or as text;
// an uninstall reads it the same way and lowers it in the form it is kept in.
TEST(UninstallTest, ACountKeptAsTextOrFourBytesIsLoweredInTheFormItIsKeptIn) {
  struct Case {
    const char* name;
    DWORD type;
    std::string count;
    std::optional<std::string> after;  // type and data; none: the count went
  };
  // The first three go from 3 to 2, each in its own form: type 4 and type 3 as four bytes, type 1
  // as the text "2" with its null. The last goes from 1 to none, so the value is expected to
  // vanish instead of becoming "0".
  const std::vector<Case> cases = {
      {"WORD.DLL", REG_DWORD, std::string("\x03\0\0\0", 4), std::string("4:\x02\0\0\0", 6)},
      {"BINARY.DLL", REG_BINARY, std::string("\x03\0\0\0", 4), std::string("3:\x02\0\0\0", 6)},
      {"TEXT.DLL", REG_SZ, std::string("3\0", 2), std::string("1:2\0", 4)},
      {"LAST.DLL", REG_SZ, std::string("1\0", 2), std::nullopt},
  };
  Machine m;
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  for (const Case& c : cases) {
    const std::string file = m.app + c.name;
    Install("SharedFile", Quoted(m.app, c.name), [&] {
      WriteFileBytes(file, "shared");
      SetCount(file, 1);
    });
  }
  ASSERT_EQ(Kit().DisableLogging(), 0);
  ASSERT_EQ(Kit().DiscardBackups(), 0);
  // Other programs came to use them, and keep their counts in their own forms.
  for (const Case& c : cases) SetCountValue(m.app + c.name, c.type, c.count);

  testing_support::RegisterUninstallEntryFor(m.log);
  Finished run = RunRemoval("-n " + m.log + " -q", m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = m.app + c.name;
    std::map<std::string, std::string> counts = CountsOf(file);
    if (c.after) {
      // Checked before the entry is read, since looking at the first element of an empty map is
      // undefined.
      ASSERT_EQ(counts.size(), 1u);
      EXPECT_EQ(counts.begin()->second, *c.after) << "one user fewer, in the same form";
      EXPECT_TRUE(FileExists(file)) << "still counted on";
    } else {
      EXPECT_TRUE(counts.empty()) << "the last user went";
      EXPECT_NE(run.output.find(file + ": a shared file"), std::string::npos) << run.output;
    }
  }
}

TEST(UninstallTest, AComponentThatCannotBeUnregisteredKeepsItsFile) {
  Machine m;
  const std::string dll = m.app + "BROKEN.DLL";
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  // The file holds plain text, so Windows cannot load it as a library. The next action logs a
  // registration that never took place, which makes the unregistering fail for certain.
  Install("PrivateFile", Quoted(dll), [&] { WriteFileBytes(dll, "not a library"); });
  Install("DllSelfRegister", Quoted(dll), [] {});
  ASSERT_EQ(Kit().DisableLogging(), 0);
  ASSERT_EQ(Kit().DiscardBackups(), 0);

  testing_support::RegisterUninstallEntryFor(m.log);
  Finished run = RunRemoval("-n " + m.log + " -q", m.root);
  // Both the registration and the file are left over, so the run counts as unfinished and keeps
  // its log. The two messages tell the cause and its consequence apart.
  EXPECT_EQ(run.exit_code, 3u) << run.output;
  EXPECT_TRUE(FileExists(dll));
  EXPECT_NE(run.output.find(dll + ": unregistering failed"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(dll + ": it stays while its registration could not be taken back"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(FileExists(m.log)) << "kept for a second run";
}

// The placed log lies where users may write. The removal program acts on it only as the
// installer closed it, which its uninstall entry under HKEY_LOCAL_MACHINE vouches for; a
// rollback needs no entry (the installer starts it on its temporary log), but is held to one.
TEST(UninstallTest, ALogThatIsNotTheOneTheInstallationClosedRemovesNothing) {
  // The first two alter the log and leave the entry alone; the last two leave the log alone and
  // alter the entry. Either way the two no longer agree.
  enum class Change { kAppendedAction, kRecordRewritten, kNoEntry, kEntryWithoutDigest };
  struct Case {
    const char* name;
    Change change;
    const char* mode;
    DWORD exit_code;
    const char* why;
  };
  const char* const changed = "it is not the log the installation closed";
  // The last two cases differ only in the mode. An entry without a digest stops an uninstall with
  // code 2, but a rollback goes ahead with code 0, since an installation that failed halfway may
  // have left the entry in just that state.
  for (const Case& c :
       {Case{"an action appended with valid checksums", Change::kAppendedAction, " -q", 2, changed},
        Case{"the same, rolled back", Change::kAppendedAction, " -e 1 -f", 2, changed},
        Case{"a record rewritten with a valid checksum", Change::kRecordRewritten, " -q", 2,
             changed},
        Case{"no entry", Change::kNoEntry, " -q", 2, "no entry of this machine's list"},
        Case{"an unfinished entry", Change::kEntryWithoutDigest, " -q", 2, "did not finish"},
        Case{"an unfinished entry, rolled back", Change::kEntryWithoutDigest, " -e 1 -f", 0, ""}}) {
    SCOPED_TRACE(c.name);
    Installed installed;
    const Machine& m = installed.m;
    const std::string victim = m.root / "victim.txt";
    const std::string victim_key = "SOFTWARE\\Victim Vendor";
    WriteFileBytes(victim, "somebody's data");
    MakeKey(HKEY_LOCAL_MACHINE, victim_key);
    std::string log = ReadFileBytes(installed.placed);
    auto record = [](unsigned depth, platform::LogRecordKind kind,
                     const std::vector<std::string>& fields) {
      return platform::EncodeLogRecord(depth, kind, fields);
    };
    using platform::LogRecordKind;
    switch (c.change) {
      case Change::kAppendedAction:
        // The added actions claim that the victim file and key were absent before the
        // installation. A program that accepted them would take both for its own and delete them,
        // which the checks after the run would show.
        log += record(0, LogRecordKind::kEnable, {installed.placed, "9", "2026-12-21T20:00:00Z"}) +
               record(0, LogRecordKind::kBegin, {"900", "PrivateFile", Quoted(victim)}) +
               record(1, LogRecordKind::kBefore, {"900", "FILE", victim, "ABSENT"}) +
               record(0, LogRecordKind::kCommit, {"900"}) +
               record(0, LogRecordKind::kBegin,
                      {"901", "RegKey", Quoted("HKEY_LOCAL_MACHINE\\SOFTWARE", "Victim Vendor")}) +
               record(1, LogRecordKind::kBefore,
                      {"901", "KEY", "HKEY_LOCAL_MACHINE\\" + victim_key, "ABSENT"}) +
               record(0, LogRecordKind::kCommit, {"901"});
        break;
      case Change::kRecordRewritten: {
        // The first ENABLE with another process id: the log reads as sound, it is not the same.
        std::size_t at = log.find("ENABLE\t");
        std::size_t path_end = log.find('\t', at + 7);
        std::size_t id_end = log.find('\t', path_end + 1);
        std::size_t time_end = log.find('\t', id_end + 1);
        std::string rewritten = record(0, LogRecordKind::kEnable,
                                       {log.substr(at + 7, path_end - at - 7), "1",
                                        log.substr(id_end + 1, time_end - id_end - 1)});
        // The replaced stretch includes the two line-end characters, because the encoded record
        // brings its own. Leaving them would put an empty line into the log, and it could then be
        // refused for its form instead of its changed contents.
        log.replace(at, log.find("\r\n", at) + 2 - at, rewritten);
        break;
      }
      case Change::kNoEntry:
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, installed.entry.c_str());
        break;
      case Change::kEntryWithoutDigest: {
        platform::UniqueRegKey entry;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, installed.entry.c_str(), 0, KEY_SET_VALUE,
                                entry.put()),
                  ERROR_SUCCESS);
        // The entry stays in the list with its name and command, but nothing in it vouches for the
        // log any more.
        RegDeleteValueA(entry.get(), "InstallLogDigest");
        break;
      }
    }
    WriteFileBytes(installed.placed, log);

    Finished run = RunRemoval("-n " + installed.placed + c.mode, m.root);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    EXPECT_EQ(ReadFileBytes(victim), "somebody's data");
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, victim_key));
    if (c.exit_code == 2) {
      EXPECT_NE(run.output.find(installed.placed + " cannot be trusted: "), std::string::npos)
          << run.output;
      EXPECT_NE(run.output.find(c.why), std::string::npos) << run.output;
      EXPECT_TRUE(FileExists(installed.own + "PROGRAM.EXE")) << "nothing was removed";
      // The program writes records of its own into the log as it works. Unchanged bytes show that
      // it stopped before the first of them.
      EXPECT_EQ(ReadFileBytes(installed.placed), log) << "nor marked";
    } else {
      EXPECT_FALSE(FileExists(installed.own + "PROGRAM.EXE")) << run.output;
    }
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, victim_key.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, installed.entry.c_str());
  }
}

// A backup is put back only while it is the copy the installer saved: one changed since (by
// whoever could write the folder) is neither put back nor trusted.
TEST(RollbackTest, ABackupChangedSinceItWasSavedIsNotPutBack) {
  Machine m;
  const std::string settings = m.app + "APP.INI";
  WriteFileBytes(settings, "the user's settings");
  ASSERT_EQ(Kit().EnableLogging(m.log), 0);
  Install("PrivateFile", Quoted(settings), [&] { WriteFileBytes(settings, "new settings"); });
  ASSERT_EQ(Kit().DisableLogging(), 0);
  // The installation is the only action of this log, so its backup carries number 1. The next line
  // checks that this really is the saved copy before it is overwritten.
  const std::string backup = platform::BackupFileName(platform::BackupFolderOf(m.log), 1);
  ASSERT_EQ(ReadFileBytes(backup), "the user's settings");
  WriteFileBytes(backup, "planted over the copy");

  Finished run = RunRemoval("-n " + m.log + " -e 1 -f", m.root);
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_EQ(ReadFileBytes(settings), "new settings") << "kept as it is";
  EXPECT_NE(run.output.find(settings + ": the saved copy of the earlier file " + backup +
                            " is not the one the installer saved"),
            std::string::npos)
      << run.output;
}

// The removal program dies after each of its own records in turn (an UNDONE, or the COUNT it
// writes before it sets a shared count), and after each step it carries out, and is run again:
// the machine ends as after one whole run, every shared count lowered exactly once.
TEST(RemovalKilledTest, KilledAfterEachRecordAndStepAndRunAgainEndsAsOneWholeRun) {
  const std::string killed_program =
      testing_support::BuildOutputPath("tests/removal/fixtures/instremove_killed_after.exe");
  for (const char* mode : {" -q", " -e 1 -f"}) {
    SCOPED_TRACE(mode);
    // Filled by the turn with k at 0 and compared against by the later turns of the same mode.
    // Each mode needs its own, because a quiet uninstall and a rollback leave different results.
    std::optional<std::string> whole_run;
    int kills = 0;
    // Each turn installs afresh and stops the program at a later point than the turn before. The
    // loop normally ends when a run finishes before reaching its kill point; 80 is only an upper
    // limit.
    for (unsigned k = 0; k < 80; ++k) {
      SCOPED_TRACE(k);
      Installed installed;
      const Machine& m = installed.m;
      // What the run left, as it reads on any machine: the files' bytes and attributes (their
      // times are those of this machine's installation), the registry and the shared counts.
      auto outcome = [&] {
        Machine::State now = m.Now();
        std::string text;
        for (const auto& [name, file] : now.files)
          text += name + " " + std::to_string(file.attributes) + " " + file.bytes + "\n";
        for (const auto& [name, data] : now.registry) text += name + " = " + data + "\n";
        // Each turn has its own temporary directory, so the root is cut off the file names;
        // otherwise no two outcomes could be equal. The name under which the count is stored is
        // left out for the same reason.
        for (const std::string& file : {m.shared, installed.new_shared})
          for (const auto& [name, count] : CountsOf(file))
            text += "count of " + file.substr(m.root.path().size()) + " = " + count + "\n";
        return text + std::to_string(now.shell_folder.size()) + " in the shell folder\n";
      };
      if (k == 0) {  // the run that is not killed, to compare with
        Finished run = RunRemoval("-n " + installed.placed + mode, m.root);
        ASSERT_EQ(run.exit_code, 0u) << run.output;
        whole_run = outcome();
        continue;
      }
      // The started program inherits the variable. It is removed again right after the run, so
      // that nothing started later sees it.
      SetEnvironmentVariableA("INSTREMOVE_KILL_AFTER", std::to_string(k).c_str());
      const std::string out = m.root / "killed.out";
      Finished first =
          WaitForEnd(testing_support::StartWithOutput(
                         "\"" + killed_program + "\" -n " + installed.placed + mode, out),
                     out);
      SetEnvironmentVariableA("INSTREMOVE_KILL_AFTER", nullptr);
      // Code 99 is how the killed program ends at its kill point. With any other code the run went
      // through, so it must have succeeded with the same outcome as the whole run, and higher
      // values of k would add nothing.
      if (first.exit_code != 99) {  // it finished before its k-th kill point
        EXPECT_EQ(first.exit_code, 0u) << first.output;
        EXPECT_EQ(outcome(), *whole_run);
        break;
      }
      ++kills;
      Finished second = RunRemoval("-n " + installed.placed + mode, m.root);
      EXPECT_EQ(second.exit_code, 0u) << second.output;
      EXPECT_EQ(outcome(), *whole_run) << second.output;
      EXPECT_FALSE(FileExists(installed.placed));
    }
    // Should the variable have no effect, the very first run would finish and the loop would end
    // at once with everything passed. Asking for more than five kills rules that out.
    EXPECT_GT(kills, 5) << "every action of the installation is a kill point";
  }
}

TEST(UninstallTest, WhatIsInUseIsReportedAndASecondRunFinishesWithoutLoweringCountsTwice) {
  Installed installed;
  const Machine& m = installed.m;
  const std::string busy = installed.own + "PROGRAM.EXE";
  Finished first;
  {
    platform::UniqueFile in_use(CreateFileA(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(in_use);
    first = RunRemoval("-n " + installed.placed + " -q", m.root);
  }
  EXPECT_EQ(first.exit_code, 3u) << first.output;
  EXPECT_NE(first.output.find(busy + ": "), std::string::npos) << first.output;
  EXPECT_TRUE(FileExists(installed.placed)) << "kept for the second run";
  // The entry has to stay as long as the log does: it is what lets the second uninstall accept the
  // log, and what the user starts that run from.
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, installed.entry));
  EXPECT_FALSE(RegistryOf(HKEY_CURRENT_USER, kTestKey).count(kTestKey + "\\Settings\\"))
      << "the rest went on";

  Finished second = RunRemoval("-n " + installed.placed + " -q", m.root);
  EXPECT_EQ(second.exit_code, 0u) << second.output;
  EXPECT_FALSE(FileExists(busy));
  EXPECT_FALSE(FileExists(installed.placed));
  // Lowering happened in the first run, from 2 to 1. Had the second run lowered it again, the
  // count would be gone and the library would look unused.
  EXPECT_EQ(CountsOf(m.shared).begin()->second, std::string("4:\x01\0\0\0", 6))
      << "lowered once in two runs";
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, installed.entry));
}

// Stands in for the person at the program's message boxes: each box it shows gets the next
// answer. The texts of the boxes, in order.
struct BoxSearch {
  // Carries the process to look for into the window enumeration and the window found back out, as
  // the callback gets only a single parameter.
  DWORD process_id;
  HWND found = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<BoxSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  // All three tests are needed: the process rules out boxes of other programs, visibility rules
  // out hidden helper windows, and the title rules out other windows of the same process.
  // Returning FALSE stops the enumeration at the first match.
  if (owner == search->process_id && IsWindowVisible(window) &&
      std::string(title) == "Application Removal") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// Runs until the process ends, answering boxes as they appear. Too few answers and too many both
// fail the test, so the list has to match the number of questions exactly.
std::vector<std::string> AnswerBoxes(const platform::UniqueKernelHandle& process,
                                     std::deque<int> answers) {
  std::vector<std::string> texts;
  BoxSearch search{GetProcessId(process.get())};
  // The wait doubles as the pause between two looks at the windows, and as the way to notice that
  // the program has ended.
  while (WaitForSingleObject(process.get(), 50) == WAIT_TIMEOUT) {
    search.found = nullptr;
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (!search.found) continue;
    char text[1024] = {};
    GetDlgItemTextA(search.found, 0xFFFF, text, sizeof text);  // a message box's text
    texts.push_back(text);
    // An unplanned box is answered with No, so the program can go on to its end. Leaving it open
    // would hang the test instead of failing it.
    if (answers.empty()) {
      ADD_FAILURE() << "an unexpected box: " << text;
      answers.push_back(IDNO);
    }
    // A message box takes this command as a click on the button with that id. It is posted and not
    // sent, so the test does not block while the program handles it.
    PostMessageA(search.found, WM_COMMAND, answers.front(), 0);
    answers.pop_front();
    // Waits for this box to close before searching again. Otherwise the same box could be found a
    // second time, recorded twice and given the answer meant for the next one.
    while (IsWindow(search.found) && WaitForSingleObject(process.get(), 50) == WAIT_TIMEOUT) {
    }
  }
  EXPECT_TRUE(answers.empty()) << answers.size() << " answers not asked for";
  return texts;
}

TEST(UninstallTest, ItAsksOnceAndNoRemovesNothingWhileYesAlsoAsksAboutAnUnusedSharedFile) {
  Installed installed;
  const Machine& m = installed.m;
  // Compared again after the No, to show that declining changed nothing. The same installation is
  // then used for the run that is agreed to.
  const Machine::State installed_state = m.Now();
  const std::string out = m.root / "instremove.out";

  platform::UniqueKernelHandle declined = Start("-n " + installed.placed, out);
  std::vector<std::string> asked = AnswerBoxes(declined, {IDNO});
  Finished no = WaitForEnd(declined, out);
  // Declining has its own exit code, 4, so a caller can tell it from a refused log (2) and from an
  // unfinished removal (3).
  EXPECT_EQ(no.exit_code, 4u) << no.output;
  EXPECT_EQ(asked, std::vector<std::string>{
                       "Do you want to remove Quillora Rirovoz and all of its components?"});
  EXPECT_EQ(m.Now(), installed_state);
  EXPECT_TRUE(FileExists(installed.placed));

  platform::UniqueKernelHandle agreed = Start("-n " + installed.placed, out);
  // Two answers for two questions: the removal itself, and the new shared file whose count drops
  // from 1 to none. The older library brings no question, since its count only drops from 2 to 1.
  asked = AnswerBoxes(agreed, {IDYES, IDYES});
  Finished yes = WaitForEnd(agreed, out);
  EXPECT_EQ(yes.exit_code, 0u) << yes.output;
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[1].find("The shared file " + installed.new_shared + " is no longer used"),
            std::string::npos)
      << asked[1];
  EXPECT_FALSE(FileExists(installed.new_shared)) << "the user agreed";
  EXPECT_TRUE(FileExists(m.shared)) << "another program still counts on this one";
  EXPECT_FALSE(FileExists(installed.placed));
  EXPECT_NE(yes.output.find("Quillora Rirovoz was removed."), std::string::npos) << yes.output;
}

// ---- Program Manager ----

// Sends the commands in one conversation with the real server (Wine's, in the shell: it keeps
// groups as folders of the user's Programs folder and items as links in them); whether it
// took each.
std::vector<bool> TellProgMan(const std::vector<std::optional<std::string>>& commands) {
  platform::DdeConversation conversation(platform::kProgManService, platform::kProgManService);
  EXPECT_TRUE(conversation.connected());
  std::vector<bool> taken;
  for (const std::optional<std::string>& command : commands)
    taken.push_back(command &&
                    conversation.Execute(*command, platform::kProgManAnswerMilliseconds));
  return taken;
}

bool ServerListsGroup(const std::string& group) {
  platform::DdeAnswer groups = platform::RequestInOwnConversation(
      platform::kProgManService, platform::kProgManService, platform::kProgManGroupsItem,
      platform::kProgManAnswerMilliseconds);
  EXPECT_TRUE(groups.text);
  return groups.text && platform::GroupListHolds(*groups.text, group);
}

// The user's Programs folder, where Wine's server keeps its groups.
std::string UserProgramsFolder() {
  std::string folder = platform::toolkit::ProgramGroupFolders("G").at(0);
  return folder.substr(0, folder.size() - 1);
}

std::vector<bool> MakeProgManItem(const std::string& group, const std::string& title,
                                  const std::string& program) {
  return TellProgMan({platform::ShowGroupCommand(group),
                      platform::AddItemCommand("C:\\windows\\" + program + " ", title)});
}

// The installer's Program Manager steps on record with their images, as the toolkit takes
// them: a rollback and an uninstall delete the group and the item the installation made (here
// through their folder and link), a rollback puts back the link of an item it replaced, and
// another group with its item is left alone.
TEST(ProgramManagerTest, WhatTheInstallationMadeGoesAndWhatWasThereStays) {
  const std::string group = "Quillora (Demo), [1]";
  const std::string title = "Read, me (1)";
  const std::string shared = "Tarn Ridge";
  ASSERT_EQ(TellProgMan({platform::CreateGroupCommand("Other Group")}), std::vector{true});
  ASSERT_EQ(MakeProgManItem("Other Group", "Other Item", "notepad.exe"), (std::vector{true, true}));
  ASSERT_EQ(TellProgMan({platform::CreateGroupCommand(shared)}), std::vector{true});
  ASSERT_EQ(MakeProgManItem(shared, "Old Item", "notepad.exe"), (std::vector{true, true}));
  const std::string programs = UserProgramsFolder();
  const std::string replaced = shared + "\\Old Item.lnk";
  for (const char* mode : {" -e 1 -f", " -q"}) {
    SCOPED_TRACE(mode);
    const bool rollback = std::string(mode) == " -e 1 -f";
    Machine m;
    const std::map<std::string, FileState> before = TreeOf(programs);
    ASSERT_TRUE(before.count(replaced) && before.count("Other Group\\Other Item.lnk"));
    ASSERT_EQ(Kit().EnableLogging(m.log), 0);
    Install("ProgManGroup", Quoted(group), [&] {
      EXPECT_EQ(TellProgMan({platform::CreateGroupCommand(group)}), std::vector{true});
    });
    Install("ProgManItem", Quoted(group, title), [&] {
      EXPECT_EQ(MakeProgManItem(group, title, "notepad.exe"), (std::vector{true, true}));
    });
    Install("ProgManItem", Quoted(shared, "Old Item"), [&] {
      TellProgMan({platform::ShowGroupCommand(shared), platform::ReplaceItemCommand("Old Item")});
      EXPECT_EQ(MakeProgManItem(shared, "Old Item", "regedit.exe"), (std::vector{true, true}));
    });
    ASSERT_EQ(Kit().DisableLogging(), 0);
    ASSERT_TRUE(FileExists(programs + group + "\\" + title + ".lnk"));
    ASSERT_NE(ReadFileBytes(programs + replaced), before.at(replaced).bytes);
    if (!rollback) {
      ASSERT_EQ(Kit().DiscardBackups(), 0);
      testing_support::RegisterUninstallEntryFor(m.log);
    }

    Finished run = RunRemoval("-n " + m.log + mode, m.root);
    EXPECT_EQ(run.exit_code, 0u) << run.output;
    EXPECT_EQ(run.output.find("Program Manager"), std::string::npos) << run.output;
    EXPECT_FALSE(ServerListsGroup(group));
    std::map<std::string, FileState> after = TreeOf(programs);
    if (rollback) {
      EXPECT_EQ(after, before) << "gone, put back byte for byte, and untouched";
    } else {
      EXPECT_NE(after.at(replaced), before.at(replaced)) << "there before: it stays as it is";
      after.erase(replaced);
      std::map<std::string, FileState> others = before;
      others.erase(replaced);
      EXPECT_EQ(after, others);
    }
  }
}

// A log as it is made where groups are no folders (Windows NT 3.51's Program Manager): the
// item the installation made is deleted through the server, but its group only once the server
// says it holds nothing, and Wine's does not say: since a shell may delete a group with all it
// holds, the group stays, and so does an item no server told of.
TEST(ProgramManagerTest, WithoutFoldersTheServerDeletesTheItemButNoGroupItDoesNotKnowEmpty) {
  Machine m;
  const std::string group = "Quillora, (3.51)";
  ASSERT_EQ(TellProgMan({platform::CreateGroupCommand(group)}), std::vector{true});
  ASSERT_EQ(MakeProgManItem(group, "Made", "notepad.exe"), (std::vector{true, true}));
  ASSERT_EQ(MakeProgManItem(group, "Not told of", "notepad.exe"), (std::vector{true, true}));
  auto before = [](const std::string& id, platform::BeforeKind kind, const std::string& group,
                   const std::string& title, bool unknown) {
    platform::BeforeImage image;
    image.kind = kind;
    image.path = group;
    image.value_name = title;
    image.unknown = unknown;
    std::vector<std::string> fields{id};
    for (std::string& field : platform::EncodeBeforeImage(image)) fields.push_back(field);
    return platform::EncodeLogRecord(1, platform::LogRecordKind::kBefore, fields);
  };
  using platform::LogRecordKind;
  WriteFileBytes(m.log,
                 platform::EncodeLogRecord(0, LogRecordKind::kHeader, {"1", "2"}) +
                     platform::EncodeLogRecord(0, LogRecordKind::kEnable,
                                               {m.log, "9", "2026-12-21T20:00:00Z"}) +
                     platform::EncodeLogRecord(0, LogRecordKind::kBegin,
                                               {"1", "ProgManGroup", Quoted(group)}) +
                     before("1", platform::BeforeKind::kProgManGroup, group, "", false) +
                     platform::EncodeLogRecord(0, LogRecordKind::kCommit, {"1"}) +
                     platform::EncodeLogRecord(0, LogRecordKind::kBegin,
                                               {"2", "ProgManItem", Quoted(group, "Made")}) +
                     before("2", platform::BeforeKind::kProgManItem, group, "Made", false) +
                     platform::EncodeLogRecord(0, LogRecordKind::kCommit, {"2"}) +
                     platform::EncodeLogRecord(0, LogRecordKind::kBegin,
                                               {"3", "ProgManItem", Quoted(group, "Not told of")}) +
                     before("3", platform::BeforeKind::kProgManItem, group, "Not told of", true) +
                     platform::EncodeLogRecord(0, LogRecordKind::kCommit, {"3"}));
  const std::string folder = UserProgramsFolder() + group;

  Finished run = RunRemoval("-n " + m.log + " -e 1 -f", m.root);
  EXPECT_EQ(run.exit_code, 0u) << "no second run could do more: " << run.output;
  EXPECT_FALSE(FileExists(folder + "\\Made.lnk")) << "deleted through the server";
  EXPECT_TRUE(FileExists(folder + "\\Not told of.lnk"));
  EXPECT_TRUE(ServerListsGroup(group));
  EXPECT_NE(run.output.find("Program Manager group \"" + group +
                            "\": Program Manager did not say what the group holds, so it was left"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Program Manager item \"Not told of\" of the group \"" + group +
                            "\": Program Manager did not say whether it was there before"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(FileExists(m.log)) << "nothing is left for a second run";
}

}  // namespace
