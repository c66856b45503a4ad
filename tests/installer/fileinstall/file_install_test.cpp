// Installing the files of a real setup information file section with Wine's version
// installer: the up-to-date decision, split files, the places and registrations noted for
// later steps, the install log and the progress made.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installer/fileinstall/copy_engine.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/windows_services.h"
#include "installer/registration/registration.h"
#include "installer/session/message_text.h"
#include "installer/session/messages.h"
#include "installer/session/own_texts.h"
#include "installer/text/path_files.h"
#include "tests/installer/fileinstall/file_install_fixture.h"

namespace fileinstall {
namespace {

using platform::LogActionState;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// The machine-wide list of shared files: each value is named by a file's path and holds the number
// of its users. The two helpers below read and write it, so a test can set a count before an
// installation and look at it afterwards.
constexpr char kSharedDlls[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Texts are compared by message number, so the expectations below hold whatever the wording of a
// message is.
std::string Message(int number) { return session::LoadMessage(number); }

// Sets the file's last change to 10:00 local time on the day.
void SetLastChange(const std::string& path, WORD year, WORD month, WORD day) {
  // Cleared first, so the minutes, seconds and milliseconds are zero. The day of the week may stay
  // zero too, as the conversion ignores it.
  SYSTEMTIME local{};
  local.wYear = year;
  local.wMonth = month;
  local.wDay = day;
  local.wHour = 10;
  FILETIME local_time, universal;
  // The ASSERT macros return from the function they stand in, which is why this helper returns
  // nothing. A failure ends the helper alone: the test is marked failed but runs on after the
  // call.
  ASSERT_TRUE(SystemTimeToFileTime(&local, &local_time));
  // File times are kept in universal time, so the local time is converted before it is set. Ten
  // o'clock lies hours away from midnight on both sides, so a shift of one hour for daylight
  // saving time cannot move the file to another day.
  ASSERT_TRUE(LocalFileTimeToFileTime(&local_time, &universal));
  // The right to write attributes is enough for SetFileTime, and OPEN_EXISTING makes a mistyped
  // name fail here instead of creating an empty file.
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &universal));
  CloseHandle(file);
}

// Gives nothing both when the key is missing and when the file has no value under it, so a file
// that was never counted can be told from one with a count of 0.
std::optional<DWORD> SharedCount(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  // The size goes in as the room in count and comes back as the number of bytes stored, so it has
  // to be set before the query.
  DWORD count = 0, size = sizeof count, type = 0;
  // Value names go through the same LongPathOf here and in SetSharedCount. Were one of them to use
  // the path as given, a test directory with a short name in its path could make the two miss each
  // other's values.
  LONG result = RegQueryValueExA(key, text::LongPathOf(path).c_str(), nullptr, &type,
                                 reinterpret_cast<BYTE*>(&count), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return count;
}

// Creates the key when the machine has none and opens it otherwise, so a test may call this
// without preparing the registry. An earlier count of the same file is overwritten.
void SetSharedCount(const std::string& path, DWORD count) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, kSharedDlls, &key), ERROR_SUCCESS);
  RegSetValueExA(key, text::LongPathOf(path).c_str(), 0, REG_DWORD,
                 reinterpret_cast<const BYTE*>(&count), sizeof count);
  RegCloseKey(key);
}

// Records the names handed to the version installer and passes every call on.
class WatchedVersionInstaller {
 public:
  // Copies of the names, as the pointers handed to the service are good for the length of the call
  // and the tests look at the list after the installation.
  struct Call {
    std::string source_directory, source_name, destination_directory, destination_name;
  };
  // The replacement notes the call first and then runs the original with the same arguments, so
  // files are really installed and the engine sees the real result. It holds a pointer to this
  // object, which therefore must stay where it was made: a copy would go on filling the first
  // one's list.
  WatchedVersionInstaller()
      : replaced_([this](DWORD flags, LPSTR source_name, LPSTR destination_name,
                         LPSTR source_directory, LPSTR destination_directory, LPSTR current,
                         LPSTR temporary, PUINT temporary_size) {
          calls_.push_back({source_directory, source_name, destination_directory, destination_name});
          return replaced_.original()(flags, source_name, destination_name, source_directory,
                                      destination_directory, current, temporary, temporary_size);
        }) {}
  const std::vector<Call>& calls() const { return calls_; }

 private:
  // Declared before the replacement, so that the list exists when the first call can come in and
  // is destroyed after the replacement that writes to it.
  std::vector<Call> calls_;
  platform::Replaced<&platform::WindowsServices::VerInstallFileA> replaced_;
};

using CopyEngineTest = FileInstallTest;

TEST_F(CopyEngineTest, TheSameVersionOnDiskIsUpToDateYetCountedCommittedAndProgressed) {
  std::string installed = destination_ / "SHARED.DLL";
  CopyFixture("version_1_2_3_4.dll", installed);
  // The source carries the same version and more bytes: a copy would show.
  CopyFixture("version_1_2_3_4.dll", source_ / "SHARED.DLL");
  WriteFileBytes(source_ / "SHARED.DLL", ReadFileBytes(source_ / "SHARED.DLL") + "overlay");
  std::string before = ReadFileBytes(installed);
  SetSharedCount(installed, 3);
  // The fields of a line are disk, split mark, source name, destination name, directory,
  // registration, shared mark, date, size and version. The version is left out here, so it has to
  // come from the source file itself; the late date has no say once versions are compared.
  WriteFilesSection({"1,,SHARED.DLL,SHARED.DLL,$(AppPath),,$(Shared),1/1/2030,1000"});
  setup_.disk.total_copy_size = 4000;
  ScriptedMessageBoxes boxes;
  WatchedVersionInstaller installer;

  EXPECT_EQ(Install(), std::nullopt);

  // The engine decides by itself that the file is up to date. The version installer is not asked
  // at all, which sets this case apart from those where its answer is needed.
  EXPECT_TRUE(installer.calls().empty());
  EXPECT_EQ(ReadFileBytes(installed), before);
  EXPECT_EQ(SharedCount(installed), 4u);
  // The size comes from the line, not from the bytes on disk, and counts although nothing was
  // copied. Without it the progress could not reach the total when some files are up to date.
  EXPECT_EQ(setup_.files.copied_size, 1000);
  std::vector<platform::LogAction> actions = FileActions();
  ASSERT_EQ(actions.size(), 1u);
  // The shared mark in the line gives the action this key; lines without the mark are logged as
  // "PrivateFile".
  EXPECT_EQ(actions[0].key, "SharedFile");
  EXPECT_EQ(actions[0].data, Quoted(installed));
  EXPECT_EQ(actions[0].state, LogActionState::kCommitted);
  EXPECT_EQ(actions[0].notes, (std::vector<std::string>{Message(2000)}));
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(Log().sound()) << platform::DescribeProblems(Log());
}

// Installs one file for each case in a single run, so the action at index i belongs to case i. The
// cases cover a version in the line, in the source file and on disk, and the lack of each.
TEST_F(CopyEngineTest, VersionsDecideWhenEitherSideHasOne) {
  // The version field of a line stands for the source file's own version resource.
  struct Case {
    const char* fixture_on_disk;  // nullptr: a text file without a version
    const char* source_fixture;   // nullptr: a text file without a version
    const char* line_version;     // "" for none
    bool copied;
    // Message 2001 is noted for a file that was put in place, 2000 for one that was left as it is.
    int note;
  };
  const std::vector<Case> cases = {
      {"version_1_2_3_4.dll", "version_1_2_3_4.dll", ",9.0.0.0", true, 2001},
      {"version_1_2_3_4.dll", "version_2_0_0_0.exe", ",1.0.0.0", false, 2000},
      // Another file type too: the version installer is asked again to force the install.
      {"version_1_2_3_4.dll", "version_2_0_0_0.exe", "", true, 2001},
      {nullptr, "version_1_2_3_4.dll", "", true, 2001},
      // Only the version installer can tell: the file on disk has a version, the source none.
      {"version_1_2_3_4.dll", nullptr, "", false, 2000},
  };
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string name = "F" + std::to_string(i) + ".DLL";
    if (cases[i].fixture_on_disk)
      CopyFixture(cases[i].fixture_on_disk, destination_ / name);
    else
      WriteFileBytes(destination_ / name, "no version on disk");
    if (cases[i].source_fixture) {
      // More bytes after the image keep its version and show whether it was copied.
      CopyFixture(cases[i].source_fixture, source_ / name);
      WriteFileBytes(source_ / name, ReadFileBytes(source_ / name) + "source overlay");
    } else
      WriteSource(name, "no version in the source");
    // The version entries of the cases bring their own leading comma, so an empty one leaves the
    // field out of the line altogether instead of adding an empty field.
    lines.push_back("1,," + name + "," + name + ",$(AppPath),,$(Shared)," + kOldDate + ",10" +
                    cases[i].line_version);
  }
  WriteFilesSection(lines);
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Install(), std::nullopt);

  std::vector<platform::LogAction> actions = FileActions();
  ASSERT_EQ(actions.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string name = "F" + std::to_string(i) + ".DLL";
    // Whether the contents are equal is compared with whether a copy was expected, so one check
    // serves both outcomes. It needs source and destination to differ beforehand, which the
    // overlay and the two different texts see to.
    EXPECT_EQ(ReadFileBytes(destination_ / name) == ReadFileBytes(source_ / name), cases[i].copied)
        << name;
    // A file that is left alone is committed like a copied one; the note is what tells the two
    // apart in the log.
    EXPECT_EQ(actions[i].state, LogActionState::kCommitted) << name;
    EXPECT_EQ(actions[i].notes, (std::vector<std::string>{Message(cases[i].note)}))
        << name;
  }
  // No temporary copy of the version installer stays behind.
  EXPECT_EQ(FilesIn(destination_.path()).size(), cases.size());
  EXPECT_TRUE(boxes.shown().empty());
}

// Neither side has a version here, so the date in the line, March 14, is compared with the last
// change of the file on disk.
TEST_F(CopyEngineTest, WithoutVersionsTheLineDateDecides) {
  struct Case {
    std::optional<WORD> day_on_disk;  // in March 1997; nothing: no file on disk
    bool copied;
  };
  // The 13th is older than the line's date and is replaced. The 14th is the line's own day and
  // counts as up to date, as does the 15th. With no file on disk there is nothing to compare and
  // the source is copied.
  const std::vector<Case> cases = {{13, true}, {14, false}, {15, false}, {std::nullopt, true}};
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string name = "D" + std::to_string(i) + ".TXT";
    WriteSource(name, "new text " + name);
    if (cases[i].day_on_disk) {
      WriteFileBytes(destination_ / name, "old text");
      // Has to follow the writing of the file, which would set the last change to the present and
      // make each file look newer than the line.
      SetLastChange(destination_ / name, 1997, 3, *cases[i].day_on_disk);
    }
    lines.push_back("1,," + name + "," + name + ",$(AppPath),,$(Shared),3/14/1997,10");
  }
  WriteFilesSection(lines);
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Install(), std::nullopt);

  std::vector<platform::LogAction> actions = FileActions();
  ASSERT_EQ(actions.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string name = "D" + std::to_string(i) + ".TXT";
    EXPECT_EQ(ReadFileBytes(destination_ / name) == "new text " + name, cases[i].copied) << name;
    EXPECT_EQ(actions[i].notes, (std::vector<std::string>{Message(cases[i].copied ? 2001 : 2000)}))
        << name;
  }
  // Shared counts: a file new to the machine has one user; an older one that had no count,
  // and one found up to date, had one before this installation.
  EXPECT_EQ(SharedCount(destination_ / "D0.TXT"), 2u);
  EXPECT_EQ(SharedCount(destination_ / "D1.TXT"), 2u);
  EXPECT_EQ(SharedCount(destination_ / "D3.TXT"), 1u);
}

// One section mixes file names the engine knows with the kinds of registration field, written in
// varying case. It shows which paths are remembered in setup_.files and which entries are put off
// to the registration step.
TEST_F(CopyEngineTest, KnownNamesAndRegisterTextsMatchInAnyCase) {
  for (const char* name : {"quillora.exe", "Autmgr32.Exe", "racmgr32.EXE", "ctl3d32.dll",
                           "SERVER.DLL", "TOOL.EXE", "QUILLORA.REG", "OTHER.REG"})
    WriteSource(name, std::string("contents of ") + name);
  // $(AppPath) stands for a directory with its closing backslash, so "$(AppPath)Remote" names the
  // subdirectory Remote without a separator of its own.
  WriteFilesSection({
      "1,,quillora.exe,quillora.exe,$(AppPath),,,1/1/97,1",
      "1,,Autmgr32.Exe,Autmgr32.Exe,$(AppPath)Remote,,,1/1/97,1",
      "1,,racmgr32.EXE,racmgr32.EXE,$(AppPath)Remote,,,1/1/97,1",
      "1,,ctl3d32.dll,ctl3d32.dll,$(AppPath),,,1/1/97,1",
      "1,,SERVER.DLL,SERVER.DLL,$(AppPath),$(DllSelfRegister),,1/1/97,1",
      "1,,TOOL.EXE,TOOL.EXE,$(AppPath),$(exeselfregister),,1/1/97,1",
      "1,,QUILLORA.REG,QUILLORA.REG,$(AppPath),quillora.reg,,1/1/97,1",
      "1,,OTHER.REG,OTHER.REG,$(AppPath),C:\\Elsewhere\\OTHER.REG,,1/1/97,1",
  });
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Install(), std::nullopt);

  std::string app = destination_.path();
  EXPECT_EQ(setup_.files.application_directory, app);
  // The remembered path ends in the engine's own spelling of the name, AUTMGR32.EXE, not in the
  // line's Autmgr32.Exe. Later steps can rely on that spelling whatever the setup information file
  // says.
  EXPECT_EQ(setup_.files.automation_manager_path, app + "Remote\\AUTMGR32.EXE");
  EXPECT_EQ(setup_.files.connection_manager_path, app + "Remote\\RACMGR32.EXE");
  // On Windows NT the library for Windows 95 is a file like any other.
  EXPECT_EQ(ReadFileBytes(app + "ctl3d32.dll"), "contents of ctl3d32.dll");
  const std::vector<registration::RegistrationEntry>& listed = setup_.registration.deferred;
  // Of the eight lines the first four have an empty registration field and add nothing. The other
  // four are listed in the order of their lines, which the indexes below depend on.
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed[0].file, app + "SERVER.DLL");
  EXPECT_EQ(listed[0].register_kind, registration::kDllSelfRegister);
  EXPECT_EQ(listed[1].register_kind, registration::kExeSelfRegister);
  EXPECT_EQ(listed[2].file, app + "QUILLORA.REG");
  // A registration file given by its bare name is completed with the directory of the installed
  // file and keeps the case of the line. The next one has a full path already and is taken as it
  // stands.
  EXPECT_EQ(listed[2].register_kind, app + "quillora.reg");
  EXPECT_EQ(listed[3].register_kind, "C:\\Elsewhere\\OTHER.REG");
  for (const platform::LogAction& action : FileActions()) {
    EXPECT_EQ(action.key, "PrivateFile");
    EXPECT_EQ(action.state, LogActionState::kCommitted) << action.data;
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// Follows two remote servers. The first is up to date and is still listed for registration, since
// that does not depend on a copy. The second is copied, and the installation then fails because
// the section has no Remote2 entry for it.
TEST_F(CopyEngineTest, ARemoteServerIsComparedByItsVersionLineAndNeedsItsDetails) {
  // "Version=2.1.5" reads as 2.1.0.5: the same as the line's version, so up to date.
  WriteFileBytes(destination_ / "SERVER.VBR", "[Server]\r\nVersion=2.1.5\r\n");
  WriteSource("SERVER.VBR", "Version=2.1.5\r\n");
  WriteSource("OTHER.VBR", "Version=1.0.0\r\n");
  WriteFilesSection({"1,,SERVER.VBR,SERVER.VBR,$(AppPath),$(Remote),,1/1/97,1,2.1.0.5",
                     "1,,OTHER.VBR,OTHER.VBR,$(AppPath),$(REMOTE),,1/1/97,1,1.0.0.0"});
  // WriteFilesSection has written the file by now, so the Remote1 entry is added by reading it
  // back and appending. Doing this earlier would lose the entry when the section is written.
  testing_support::WriteFileBytes(setup_.setup_info.setup_info_path,
                                  ReadFileBytes(setup_.setup_info.setup_info_path) +
                                      "Remote1=\"host.example\",ncacn_ip_tcp,1\r\n");
  ScriptedMessageBoxes boxes;

  // Missing details end in an exit code after a message box, not in an exception as a failed read
  // does.
  EXPECT_EQ(Install(), session::kExitFailure);

  // Just the first server is listed: an entry without its protocol and other details must not
  // reach the registration step.
  ASSERT_EQ(setup_.registration.deferred.size(), 1u);
  EXPECT_EQ(setup_.registration.deferred[0].register_kind, registration::kRemoteServer);
  EXPECT_EQ(setup_.registration.deferred[0].network_protocol, "ncacn_ip_tcp");
  std::vector<platform::LogAction> actions = FileActions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].notes, (std::vector<std::string>{Message(2000)}));
  // The second server was copied; its registration details are missing.
  EXPECT_EQ(actions[1].state, LogActionState::kCommitted);
  // The first box is the one that explains the failure. More may follow on the way out, so their
  // number is left open.
  ASSERT_FALSE(boxes.shown().empty());
  const testing_support::ShownMessageBox& box = boxes.shown().front();
  EXPECT_EQ(box.text, session::LoadMessage(470, {{"|1", "OTHER.VBR"}, {"|2", "Remote2"}}));
  EXPECT_EQ(box.flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_EQ(box.title, setup_.session.setup_title);
}

// The log must name a file before anything about it changes on disk, or a break at the wrong
// moment would leave changes nobody could undo. The state is therefore taken in the middle of the
// installation, at each call of the version installer.
TEST_F(CopyEngineTest, EachFileIsInTheLogBeforeItIsTouched) {
  WriteSource("A.TXT", "a");
  WriteSource("B.TXT", "b");
  WriteFilesSection({"1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,1",
                     "1,,B.TXT,B.TXT,$(AppPath)Sub,,,1/1/97,1"});
  // At each call of the version installer: the open action as the log file has it, whether
  // the destination was there (made empty) already, and the temporary copy it is handed
  // with the action that names it.
  std::vector<std::string> open_action;
  std::vector<bool> destination_there;
  std::vector<std::string> copy_handed;
  std::vector<std::string> copy_action;
  // The lambda refers to the very object it is given to. This works because it runs during
  // Install, when the object is complete.
  platform::Replaced<&platform::WindowsServices::VerInstallFileA> installer(
      [&](DWORD flags, LPSTR source, LPSTR destination, LPSTR source_directory,
          LPSTR destination_directory, LPSTR current, LPSTR temporary, PUINT size) {
        std::vector<platform::LogAction> actions = FileActions();
        // An empty string is noted when no action is open, so such a call shows up in the
        // comparison below instead of shifting the later entries.
        open_action.push_back(!actions.empty() && actions.back().state == LogActionState::kOpen
                                  ? actions.back().data
                                  : "");
        destination_there.push_back(
            FileExists(std::string(destination_directory) + destination));
        // The version installer gets the name of the temporary copy without a directory; the copy
        // lies in the destination directory. It must be read before the call is passed on, as it
        // is gone afterwards.
        std::string copy = std::string(destination_directory) + temporary;
        copy_handed.push_back(ReadFileBytes(copy));
        std::vector<platform::LogAction> copies = TemporaryFileActions();
        copy_action.push_back(copies.empty() ? "" : copies.back().data);
        return installer.original()(flags, source, destination, source_directory,
                                    destination_directory, current, temporary, size);
      });
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Install(), std::nullopt);

  EXPECT_EQ(open_action, (std::vector<std::string>{Quoted(destination_ / "A.TXT"),
                                                   Quoted(destination_ / "Sub\\B.TXT")}));
  EXPECT_EQ(destination_there, (std::vector<bool>{true, true}));
  // The version installer puts a copy of the source in place that is on record as a file of
  // its own, which is gone afterwards.
  EXPECT_EQ(copy_handed, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(copy_action, (std::vector<std::string>{Quoted(destination_ / "~INS0001.TMP"),
                                                   Quoted(destination_ / "Sub\\~INS0001.TMP")}));
  EXPECT_EQ(ReadFileBytes(destination_ / "Sub\\B.TXT"), "b");
  // A.TXT alone is left at the top: the directory Sub is not counted, and a forgotten temporary
  // copy would make it two.
  EXPECT_EQ(FilesIn(destination_.path()).size(), 1u);
  // The directory is made, and logged, before the file's action opens.
  std::vector<platform::LogAction> all;
  for (const platform::LogAction& action : Log().actions)
    if (!IsOfATemporaryFile(action)) all.push_back(action);
  // The three are A.TXT, the directory and B.TXT, in that order. A.TXT needs no directory action,
  // as its directory is there already.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].key, "CreateDir");
  EXPECT_EQ(all[1].data, Quoted(destination_ / "Sub"));
  EXPECT_EQ(all[1].state, LogActionState::kCommitted);
  // The action of B.TXT stands at the top level and not below that of the directory, which was
  // complete before it opened.
  EXPECT_EQ(all[2].parent, 0u);
}

// The temporary copy takes the name that the last file's copy left in the same directory, and
// that name is not looked for again: looking for a name that is not there costs a search of
// the whole directory on some file systems. In a new directory the first free name is found.
TEST_F(CopyEngineTest, ACopysNameIsLookedForOnlyForTheFirstFileOfADirectory) {
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) WriteSource(name, name);
  WriteFilesSection({"1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,1", "1,,B.TXT,B.TXT,$(AppPath),,,1/1/97,1",
                     "1,,C.TXT,C.TXT,$(AppPath)Sub,,,1/1/97,1",
                     "1,,D.TXT,D.TXT,$(AppPath)Sub,,,1/1/97,1"});
  std::vector<std::string> looked_for;
  // Notes just the names of temporary copies; the engine looks up other paths as well, and those
  // would spoil the counts.
  auto note = [&](LPCSTR path) {
    if (std::string(path).find("~INS") != std::string::npos) looked_for.push_back(path);
  };
  // A file can be looked for through either of these two services, so both are watched and feed
  // the same list.
  platform::Replaced<&platform::WindowsServices::FindFirstFileA> finds(
      [&](LPCSTR path, LPWIN32_FIND_DATAA found) {
        note(path);
        return finds.original()(path, found);
      });
  platform::Replaced<&platform::WindowsServices::GetFileAttributesA> attributes([&](LPCSTR path) {
    note(path);
    return attributes.original()(path);
  });
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Install(), std::nullopt);

  for (const char* name : {"A.TXT", "B.TXT"}) EXPECT_EQ(ReadFileBytes(destination_ / name), name);
  for (const char* name : {"C.TXT", "D.TXT"})
    EXPECT_EQ(ReadFileBytes(destination_ / ("Sub\\" + std::string(name))), name);
  const std::string first = destination_ / "~INS0001.TMP";
  const std::string in_sub = destination_ / "Sub\\~INS0001.TMP";
  EXPECT_EQ(std::count(looked_for.begin(), looked_for.end(), first), 2) << "free? and its image";
  // The same two lookups in the new directory, both for C.TXT. D.TXT takes over the name and adds
  // none.
  EXPECT_EQ(std::count(looked_for.begin(), looked_for.end(), in_sub), 2);
  // Two lookups in each of two directories make four. A higher total would mean that other
  // temporary names were tried as well.
  EXPECT_EQ(looked_for.size(), 4u) << testing::PrintToString(looked_for);
  std::vector<platform::LogAction> copies = TemporaryFileActions();
  // Reusing a name saves the lookups but not the log: each of the four copies has an action of its
  // own, with the state before it noted as absent.
  ASSERT_EQ(copies.size(), 4u);
  for (const platform::LogAction& copy : copies) {
    EXPECT_EQ(copy.state, LogActionState::kCommitted) << copy.data;
    ASSERT_EQ(copy.before.size(), 1u) << copy.data;
    EXPECT_EQ(copy.before[0].back(), "ABSENT") << copy.data;
  }
  EXPECT_FALSE(FileExists(first));
  EXPECT_FALSE(FileExists(in_sub));
}

TEST_F(CopyEngineTest, TheCopyDialogNamesEachFileAndShowsTheCopiedPart) {
  // The engine finds the label and the picture by these names, so they have to match what it looks
  // up. The picture keeps its drawing, which is read back once the installation is over.
  forms::Form copy({.name = "frmCopy", .width = 5910, .height = 1830,
                    .controls = {{.type = forms::ControlType::kLabel, .name = "lblDestFile",
                                  .left = 168, .top = 300, .width = 5640, .height = 192},
                                 {.type = forms::ControlType::kPictureBox, .name = "picStatus",
                                  .left = 168, .top = 708, .width = 5592, .height = 384,
                                  .drawing = {.auto_redraw = true}}}});
  // The form must be on the screen, as the colours are read from the window itself further down.
  copy.Load();
  copy.Show();
  // The session holds a plain pointer to the form, which remains the property of this test.
  setup_.session.copy_form = &copy;
  WriteSource("A.TXT", "a");
  WriteSource("B.TXT", "b");
  WriteFilesSection({"1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,250",
                     "1,,B.TXT,B.TXT,$(AppPath),,,1/1/97,250"});
  // Two files of 250 out of 1000 leave the bar at one half when the installation ends.
  setup_.disk.total_copy_size = 1000;
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Install(), std::nullopt);

  // The label keeps the last file's full destination path, so B.TXT has replaced A.TXT.
  EXPECT_EQ(copy.control("lblDestFile").text(), destination_ / "B.TXT");
  // Half done: the left half of the bar dark blue, the right half white.
  HWND bar = copy.control("picStatus").window();
  RECT area;
  GetClientRect(bar, &area);
  HDC dc = GetDC(bar);
  // Sampled at one tenth and nine tenths of the width, far from the edge between the colours at
  // one half, so a rounding of a pixel or two does not matter.
  COLORREF left = GetPixel(dc, area.right / 10, area.bottom / 2);
  COLORREF right = GetPixel(dc, area.right * 9 / 10, area.bottom / 2);
  ReleaseDC(bar, dc);
  EXPECT_EQ(left, RGB(0, 0, 128));
  EXPECT_EQ(right, RGB(255, 255, 255));
  // The form is local to this test while setup_ belongs to the fixture and lives longer, so the
  // pointer is taken back before it would dangle.
  setup_.session.copy_form = nullptr;
}

// Three pieces on three disks, each larger than the copy buffer.
class SplitFileTest : public FileInstallTest {
 protected:
  void SetUp() override {
    FileInstallTest::SetUp();
    for (char piece = '1'; piece <= '3'; ++piece) {
      // Each piece is filled with its own digit and marked with H at its start and T at its end.
      // Pieces that are swapped, repeated, left out or cut short at either end therefore give a
      // joined file that differs from whole_.
      std::string bytes(100000, piece);
      bytes[0] = 'H';
      bytes.back() = 'T';
      WriteSource(std::string("QUILLORA.") + piece, bytes);
      whole_ += bytes;
    }
  }
  // The first line carries the directory, the date and the size of the whole file, 300000; the
  // others name just their disk, piece and destination. An empty split mark makes the third line
  // the last piece.
  std::vector<std::string> SplitLines() const {
    return {"1,SPLIT,QUILLORA.1,QUILLORA.DAT,$(AppPath),,,1/1/97,300000",
            "2,SPLIT,QUILLORA.2,QUILLORA.DAT", "3,,QUILLORA.3,QUILLORA.DAT"};
  }
  // What the joined file must contain, built up in SetUp in the order of the pieces.
  std::string whole_;
};

TEST_F(SplitFileTest, PiecesAreJoinedAndInstalledOnce) {
  WriteFilesSection(SplitLines());
  setup_.disk.total_copy_size = 300000;
  ScriptedMessageBoxes boxes;
  WatchedVersionInstaller installer;

  EXPECT_EQ(Install(), std::nullopt);

  EXPECT_EQ(ReadFileBytes(destination_ / "QUILLORA.DAT"), whole_);
  // Three lines lead to one call: the pieces are first joined in the temporary directory, and the
  // joined file is then installed as if it were a single source.
  ASSERT_EQ(installer.calls().size(), 1u);
  EXPECT_EQ(installer.calls()[0].source_directory, temporary_.path());
  EXPECT_EQ(installer.calls()[0].source_name, "SETUPTMP.CCT");
  EXPECT_EQ(installer.calls()[0].destination_name, "QUILLORA.DAT");
  EXPECT_FALSE(FileExists(temporary_ / "SETUPTMP.CCT"));
  EXPECT_FALSE(setup_.files.assembly_file);
  // The number at the start of the last piece's line.
  EXPECT_EQ(setup_.files.current_source_disk, 3);
  // The size stands in the first line alone and is counted once for the whole file, not once for
  // each piece.
  EXPECT_EQ(setup_.files.copied_size, 300000);
  std::vector<platform::LogAction> actions = FileActions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].data, Quoted(destination_ / "QUILLORA.DAT"));
  EXPECT_EQ(actions[0].state, LogActionState::kCommitted);
  EXPECT_EQ(actions[0].notes, (std::vector<std::string>{Message(2001)}));
  // The joined file and the copy of it beside the destination were each on record, as files
  // that were not there, before they were made.
  std::vector<platform::LogAction> temporary = TemporaryFileActions();
  ASSERT_EQ(temporary.size(), 2u);
  EXPECT_EQ(temporary[0].data, Quoted(temporary_ / "SETUPTMP.CCT"));
  EXPECT_EQ(temporary[1].data, Quoted(destination_ / "~INS0001.TMP"));
  for (const platform::LogAction& made : temporary) {
    // Both temporary files are logged below the action of the file they serve, unlike a new
    // directory, whose action stands beside the file's.
    EXPECT_EQ(made.parent, actions[0].id) << made.data;
    ASSERT_EQ(made.before.size(), 1u) << made.data;
    EXPECT_EQ(made.before[0].back(), "ABSENT") << made.data;
  }
  EXPECT_TRUE(boxes.shown().empty());
}

// After Ignore the rest of the split file has to be passed over. The line that follows has the
// same destination name but is no piece of it, so skipping by name alone would lose a file.
TEST_F(SplitFileTest, AnIgnoredPieceSkipsTheRestButNotAFollowingFileOfTheSameName) {
  DeleteFileA((source_ / "QUILLORA.2").c_str());
  DeleteFileA((source_ / "QUILLORA.3").c_str());
  WriteSource("SINGLE.DAT", "a file of its own");
  std::vector<std::string> lines = SplitLines();
  // The text of SINGLE.DAT is 17 bytes long, which gives the 300017 expected at the end.
  lines.push_back("1,,SINGLE.DAT,QUILLORA.DAT,$(AppPath),,,1/1/97,17");
  WriteFilesSection(lines);
  setup_.disk.total_copy_size = 300017;
  // One answer is enough for the one question expected; the number of boxes checked below would
  // reveal a question about the third piece.
  ScriptedMessageBoxes boxes({IDIGNORE});
  WatchedVersionInstaller installer;

  EXPECT_EQ(Install(), std::nullopt);

  // One question, for the second piece; the third is not looked for.
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, Message(403) + "\n\n" + source_ / "QUILLORA.2");
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, kAbortRetryIgnore);
  EXPECT_EQ(boxes.shown()[0].title, setup_.session.message_title);
  EXPECT_FALSE(FileExists(temporary_ / "SETUPTMP.CCT"));
  // The incomplete file never reached the version installer; the one call is for the file that
  // stands by itself.
  ASSERT_EQ(installer.calls().size(), 1u);
  EXPECT_EQ(installer.calls()[0].source_name, "SINGLE.DAT");
  EXPECT_EQ(ReadFileBytes(destination_ / "QUILLORA.DAT"), "a file of its own");
  std::vector<platform::LogAction> actions = FileActions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].state, LogActionState::kAborted);
  EXPECT_EQ(actions[1].state, LogActionState::kCommitted);
  // The 300000 of the ignored file count as well, so the progress still arrives at the total.
  EXPECT_EQ(setup_.files.copied_size, 300017);
}

TEST_F(SplitFileTest, PiecesOfAFileFoundUpToDateAreNotRead) {
  WriteFileBytes(destination_ / "QUILLORA.DAT", whole_);
  SetLastChange(destination_ / "QUILLORA.DAT", 1998, 1, 1);
  // With the pieces gone, an attempt to read one would bring up a question and fail the check for
  // no boxes.
  for (char piece = '1'; piece <= '3'; ++piece)
    DeleteFileA((source_ / (std::string("QUILLORA.") + piece)).c_str());
  WriteFilesSection(SplitLines());
  ScriptedMessageBoxes boxes;

  EXPECT_EQ(Install(), std::nullopt);

  EXPECT_TRUE(boxes.shown().empty());
  std::vector<platform::LogAction> actions = FileActions();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].notes, (std::vector<std::string>{Message(2000)}));
  // The size of the whole file is counted though no piece was read.
  EXPECT_EQ(setup_.files.copied_size, 300000);
  EXPECT_FALSE(FileExists(temporary_ / "SETUPTMP.CCT"));
}

TEST_F(SplitFileTest, ASplitFileWithoutItsLastPieceEndsTheInstallationNamingIt) {
  WriteSource("README.TXT", "read me");
  const std::string first_piece = SplitLines()[0];
  const std::string readme = "1,,README.TXT,README.TXT,$(AppPath),,,1/1/97,7";
  struct Case {
    std::vector<std::string> lines;
    std::string shown_line;  // the line that came while the split file was open; none at the end
  };
  // The split file stands open at the end of the section in the first two cases, first alone and
  // then after a complete file. In the third a line for another file comes where the last piece
  // was due, and that line is shown in the message.
  for (const Case& c : std::vector<Case>{
           {{first_piece}, ""},
           {{readme, first_piece}, ""},
           {{first_piece, SplitLines()[1], readme}, readme},
       }) {
    WriteFilesSection(c.lines);
    ScriptedMessageBoxes boxes;

    EXPECT_EQ(Install(), session::kExitFailure) << c.lines.size();

    ASSERT_FALSE(boxes.shown().empty());
    std::string text =
        setup_.setup_info.setup_info_path + "\n\n" +
        session::FillPlaceholders(session::kUnfinishedSplitFileText, {{"|1", "QUILLORA.DAT"}}) +
        "\n\nSection:  Files";
    if (!c.shown_line.empty()) text += "\n" + c.shown_line;
    EXPECT_EQ(boxes.shown()[0].text, text);
    EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_FALSE(FileExists(destination_ / "QUILLORA.DAT"));
    EXPECT_FALSE(FileExists(temporary_ / "SETUPTMP.CCT"));
    std::vector<platform::LogAction> actions = FileActions();
    ASSERT_FALSE(actions.empty());
    // The split file's action is the last one in each case. In the third, README.TXT has no action
    // at all, because the installation ends before that line is carried out.
    EXPECT_EQ(actions.back().data, Quoted(destination_ / "QUILLORA.DAT"));
    EXPECT_EQ(actions.back().state, LogActionState::kAborted);
    // setup_ is shared by all rounds of the loop, so the name of the unfinished file is cleared
    // here; otherwise it would be carried over into the next section.
    setup_.setup_info.split_file_name.clear();
  }
}

// The first run breaks off in the middle of the split file, the second starts with that file's
// first line again. What was finished before it must not be done twice, and what was half done
// must not be left behind.
TEST_F(SplitFileTest, ALineThatCannotBeReadBreaksOffTheSectionAndAgainItGoesOnFromItsFile) {
  WriteSource("SHARED.DLL", "shared");
  WriteSource("LAST.TXT", "last");
  WriteFilesSection({"1,,SHARED.DLL,SHARED.DLL,$(AppPath),$(DLLSelfRegister),$(Shared),1/1/97,6",
                     SplitLines()[0], SplitLines()[1], SplitLines()[2],
                     "1,,LAST.TXT,LAST.TXT,$(AppPath),,,1/1/97,4"});
  // The first read of the split file's last piece fails.
  int last_piece_reads = 0;
  platform::Replaced<&platform::WindowsServices::GetPrivateProfileStringA> reader(
      [&](LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR buffer, DWORD size, LPCSTR file) {
        // The entries are numbered from 1: SHARED.DLL is File1, the pieces are File2 to File4 and
        // LAST.TXT is File5. The counter goes up for File4 alone, so the second run reads it
        // normally. The key is tested first because the service may be called with a null key to
        // list a section.
        if (key && lstrcmpiA(key, "File4") == 0 && ++last_piece_reads == 1)
          throw platform::SetupError(platform::kErrorPermissionDenied, "Permission denied");
        return reader.original()(section, key, fallback, buffer, size, file);
      });
  ScriptedMessageBoxes boxes;

  // A failed read leaves as an exception for the caller to handle, after the joined file has been
  // removed and the open action closed, as the next checks show.
  EXPECT_THROW(Install(), platform::SetupError);

  EXPECT_FALSE(FileExists(temporary_ / "SETUPTMP.CCT"));
  EXPECT_FALSE(setup_.files.file_action_open);
  EXPECT_FALSE(FileExists(destination_ / "LAST.TXT"));

  // As the main sequence's Retry does.
  EXPECT_EQ(Install(), std::nullopt);

  // Each of these would be 2 had the second run begun at the first line: SHARED.DLL would have
  // been counted and listed for registration again.
  EXPECT_EQ(SharedCount(destination_ / "SHARED.DLL"), 1u);
  EXPECT_EQ(setup_.registration.deferred.size(), 1u);
  EXPECT_EQ(ReadFileBytes(destination_ / "QUILLORA.DAT"), whole_);
  EXPECT_EQ(ReadFileBytes(destination_ / "LAST.TXT"), "last");
  std::vector<LogActionState> states;
  for (const platform::LogAction& action : FileActions()) states.push_back(action.state);
  // SHARED.DLL, the split file broken off, the split file again and LAST.TXT. The second try opens
  // a new action and leaves the aborted one in the log.
  EXPECT_EQ(states,
            (std::vector<LogActionState>{LogActionState::kCommitted, LogActionState::kAborted,
                                         LogActionState::kCommitted, LogActionState::kCommitted}));
  EXPECT_TRUE(boxes.shown().empty());
}

class ReplaceWarningTest : public FileInstallTest {
 protected:
  void SetUp() override {
    FileInstallTest::SetUp();
    // The question is asked while this is false and not again once it is true, so it has to be
    // cleared for the tests of this class.
    setup_.files.replace_warning_given = false;
    for (const char* name : {"ONE.TXT", "TWO.TXT"}) {
      WriteSource(name, "new");
      WriteFileBytes(destination_ / name, "old");
    }
    // NEW.TXT comes first in the section and has no counterpart on disk. It is installed without a
    // question, which shows that replacing a file, not installing one, is what calls for the
    // warning.
    WriteSource("NEW.TXT", "new");
    // Dated after the files on disk, which are replaced.
    WriteFilesSection({"1,,NEW.TXT,NEW.TXT,$(AppPath),,,1/1/2030,1",
                       "1,,ONE.TXT,ONE.TXT,$(AppPath),,,1/1/2030,1",
                       "1,,TWO.TXT,TWO.TXT,$(AppPath),,,1/1/2030,1"});
  }
  std::string FirstQuestion() const { return Message(457) + "\n\n" + Message(459); }
  std::string SecondQuestion() const { return Message(458) + "\n\n" + Message(461); }
};

// The answers go round twice, giving four boxes. ONE.TXT brings them up; TWO.TXT is replaced as
// well and adds none, since the flag is set by then.
TEST_F(ReplaceWarningTest, IsAskedOnceBeforeTheFirstPrivateFileIsReplaced) {
  // No to "Cancel setup?", No to "continue?" asks again; then No and Yes go on.
  ScriptedMessageBoxes boxes({IDNO, IDNO, IDNO, IDYES});

  EXPECT_EQ(Install(), std::nullopt);

  ASSERT_EQ(boxes.shown().size(), 4u);
  EXPECT_EQ(boxes.shown()[0].text, FirstQuestion());
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
  EXPECT_EQ(boxes.shown()[1].text, SecondQuestion());
  // The second question has No as its default button, so pressing Enter does not agree to the
  // replacing of files.
  EXPECT_EQ(boxes.shown()[1].flags & kBoxKind,
            static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
  EXPECT_EQ(boxes.shown()[2].text, FirstQuestion());
  EXPECT_EQ(boxes.shown()[3].text, SecondQuestion());
  EXPECT_EQ(boxes.shown()[3].title, setup_.session.setup_title);
  EXPECT_TRUE(setup_.files.replace_warning_given);
  EXPECT_EQ(ReadFileBytes(destination_ / "ONE.TXT"), "new");
  EXPECT_EQ(ReadFileBytes(destination_ / "TWO.TXT"), "new");
}

// Yes to the first question is the way out: a closing message follows, Install gives the failure
// code and ONE.TXT keeps its contents. The question must therefore come before the destination is
// emptied for the copy.
TEST_F(ReplaceWarningTest, CancellingSetupEndsTheInstallationBeforeTheFileIsTouched) {
  ScriptedMessageBoxes boxes({IDYES});

  EXPECT_EQ(Install(), session::kExitFailure);

  // At least the question and the closing message; further boxes on the way out are allowed.
  ASSERT_GE(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.shown()[1].text, Message(460));
  // No flags at all means a plain box with an OK button and no icon.
  EXPECT_EQ(boxes.shown()[1].flags & kBoxKind, 0u);
  EXPECT_EQ(ReadFileBytes(destination_ / "ONE.TXT"), "old");
  // The file's action was open and is aborted on the way out.
  std::vector<platform::LogAction> actions = FileActions();
  // NEW.TXT was finished before the question and ONE.TXT was under way. TWO.TXT has no action, as
  // its line was not reached.
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[1].data, Quoted(destination_ / "ONE.TXT"));
  EXPECT_EQ(actions[1].state, LogActionState::kAborted);
}

}  // namespace
}  // namespace fileinstall
