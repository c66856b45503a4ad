// The before-images that the toolkit's NewAction writes, on a real machine: what each action
// key records, the backup copy beside the log, and their removal after a finished installation.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/platform/before_image.h"
#include "installer/platform/dde_conversation.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/progman_commands.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "tests/support/test_support.h"

namespace {

using platform::BeforeImage;
using platform::BeforeKind;
using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::TempDirectory;
using testing_support::WriteFileBytes;

platform::SetupToolkit& Kit() { return platform::Toolkit(); }

// The decoded images of the log's last action.
std::vector<BeforeImage> LastImages(const std::string& log_path) {
  platform::InstallLogContents log = platform::ParseInstallLog(ReadFileBytes(log_path));
  EXPECT_TRUE(log.sound()) << platform::DescribeProblems(log);
  std::vector<BeforeImage> images;
  if (log.actions.empty()) return images;
  for (const auto& fields : log.actions.back().before) {
    auto image = platform::DecodeBeforeImage(fields);
    EXPECT_TRUE(image) << fields[0];
    if (image) images.push_back(*image);
  }
  return images;
}

std::string Quoted(const std::string& a) { return "\"" + a + "\""; }
std::string Quoted(const std::string& a, const std::string& b) {
  return Quoted(a) + ", " + Quoted(b);
}

TEST(BeforeImageCaptureTest, EachActionRecordsWhatItIsAboutToChange) {
  TempDirectory root;
  const std::string log = root / "INSTLOG.000";
  const std::string file = root / "OLD.DLL";
  WriteFileBytes(file, "old bytes");
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  {
    platform::UniqueRegKey key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\CaptureTest", key.put()),
              ERROR_SUCCESS);
    const DWORD number = 0x01020304;
    RegSetValueExA(key.get(), "N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof number);
  }
  ASSERT_EQ(Kit().EnableLogging(log), 0);

  ASSERT_EQ(Kit().NewAction("PrivateFile", Quoted(file)), 0);
  std::vector<BeforeImage> images = LastImages(log);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0].existed);
  EXPECT_EQ(images[0].size, 9u);
  EXPECT_TRUE(images[0].attributes & FILE_ATTRIBUTE_READONLY);
  EXPECT_NE(images[0].times.written, 0u);
  EXPECT_EQ(images[0].backup, log + ".BAK\\1.BAK");
  EXPECT_EQ(ReadFileBytes(images[0].backup), "old bytes");
  ASSERT_EQ(Kit().CommitAction(), 0);

  ASSERT_EQ(Kit().NewAction("SharedFile", Quoted(root.path(), "NEW.DLL")), 0);
  images = LastImages(log);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].kind, BeforeKind::kFile);
  EXPECT_FALSE(images[0].existed);
  EXPECT_EQ(images[0].path, root / "NEW.DLL");
  EXPECT_EQ(images[1].kind, BeforeKind::kValue);
  EXPECT_EQ(images[1].path, platform::kSharedCountsKey);
  EXPECT_EQ(images[1].value_name, root / "NEW.DLL");
  ASSERT_EQ(Kit().CommitAction(), 0);

  ASSERT_EQ(Kit().NewAction("RegValue", Quoted("HKEY_CURRENT_USER\\Software\\CaptureTest", "N")),
            0);
  images = LastImages(log);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0].existed);
  EXPECT_EQ(images[0].value_type, static_cast<std::uint32_t>(REG_DWORD));
  EXPECT_EQ(images[0].value_data, std::string("\x04\x03\x02\x01", 4));
  ASSERT_EQ(Kit().CommitAction(), 0);

  ASSERT_EQ(Kit().NewAction("RegKey", Quoted("HKEY_CURRENT_USER\\Software", "CaptureTest\\New")),
            0);
  images = LastImages(log);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_TRUE(images[0].existed) << images[0].path;
  EXPECT_FALSE(images[1].existed) << images[1].path;
  ASSERT_EQ(Kit().CommitAction(), 0);

  ASSERT_EQ(Kit().NewAction("ShellFolder", Quoted("Capture Test\\Inner")), 0);
  images = LastImages(log);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1].kind, BeforeKind::kDirectory);
  EXPECT_TRUE(images[1].path.ends_with("\\Capture Test\\Inner")) << images[1].path;
  ASSERT_EQ(Kit().CommitAction(), 0);

  ASSERT_EQ(Kit().NewAction("ShellLink", Quoted("Capture Test", "Q's Link")), 0);
  images = LastImages(log);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0].path.ends_with("\\Capture Test\\Q's Link.lnk")) << images[0].path;
  ASSERT_EQ(Kit().CommitAction(), 0);

  ASSERT_EQ(Kit().NewAction("DllSelfRegister", Quoted(file)), 0);
  EXPECT_TRUE(LastImages(log).empty());
  ASSERT_EQ(Kit().CommitAction(), 0);
  ASSERT_EQ(Kit().DisableLogging(), 0);
  EXPECT_TRUE(FileExists(log + ".BAK\\1.BAK")) << "kept for a rollback after logging stops";
}

TEST(BeforeImageCaptureTest, BackupsGoAfterAFinishedInstallationEvenWhenLoggingMoved) {
  TempDirectory temp;
  TempDirectory application;
  const std::string log = temp / "INSTLOG.000";
  WriteFileBytes(application / "A.TXT", "a");
  WriteFileBytes(application / "B.TXT", "b");
  SetFileAttributesA((application / "B.TXT").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_EQ(Kit().EnableLogging(log), 0);
  ASSERT_EQ(Kit().NewAction("PrivateFile", Quoted(application / "A.TXT")), 0);
  ASSERT_EQ(Kit().CommitAction(), 0);
  // The hand-off: logging goes on in the placed log, the backups stay where they were made.
  ASSERT_TRUE(CopyFileA(log.c_str(), (application / "UNINST.LOG").c_str(), FALSE));
  ASSERT_EQ(Kit().EnableLogging(application / "UNINST.LOG"), 0);
  ASSERT_EQ(Kit().NewAction("PrivateFile", Quoted(application / "B.TXT")), 0);
  ASSERT_EQ(Kit().CommitAction(), 0);
  EXPECT_TRUE(FileExists(log + ".BAK\\2.BAK"));
  EXPECT_FALSE(FileExists(application / "UNINST.LOG.BAK\\2.BAK"));
  DeleteFileA(log.c_str());

  ASSERT_EQ(Kit().DisableLogging(), 0);
  ASSERT_EQ(Kit().DiscardBackups(), 0);
  EXPECT_EQ(GetFileAttributesA((log + ".BAK").c_str()), INVALID_FILE_ATTRIBUTES);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((temp / "*").c_str(), &found);
  int entries = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..") ++entries;
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  EXPECT_EQ(entries, 0) << "nothing left in the temporary folder";
}

TEST(BeforeImageCaptureTest, AFileHeldOpenIsOnRecordWithoutABackupUntilItIsFree) {
  TempDirectory root;
  const std::string log = root / "INSTLOG.000";
  const std::string held = root / "HELD.DLL";
  WriteFileBytes(held, "held");
  ASSERT_EQ(Kit().EnableLogging(log), 0);
  {
    // Held open without sharing by another program: the installer's copy will wait for it.
    HANDLE in_use = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(in_use, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Kit().NewAction("PrivateFile", Quoted(held)), 0) << "the copy may still be retried";
    CloseHandle(in_use);
  }
  std::vector<BeforeImage> images = LastImages(log);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(images[0].existed);
  EXPECT_EQ(images[0].size, 4u);
  EXPECT_EQ(images[0].backup, "") << "on record as there before, with no copy to put back";
  EXPECT_FALSE(FileExists(log + ".BAK\\1.BAK"));

  // Once the file is free, the attempt at the change takes the copy first and records it.
  ASSERT_EQ(Kit().TakeMissingBackups(), 0);
  images = LastImages(log);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1].path, held);
  EXPECT_EQ(images[1].backup, log + ".BAK\\1.BAK");
  EXPECT_EQ(ReadFileBytes(log + ".BAK\\1.BAK"), "held");
  // Nothing is missing any more: a further attempt records nothing.
  ASSERT_EQ(Kit().TakeMissingBackups(), 0);
  EXPECT_EQ(LastImages(log).size(), 2u);
  ASSERT_EQ(Kit().CommitAction(), 0);
  ASSERT_EQ(Kit().DisableLogging(), 0);
}

// What is not there is imaged absent, below a directory or key that is not there either
// (Windows answers ERROR_PATH_NOT_FOUND for a file in a missing directory), and so is what a
// name that can name nothing would name: no directory holds "<" in its name, no file lies
// below a file, and no file name holds ">", which FindFirstFile takes for a wildcard.
TEST(BeforeImageCaptureTest, WhatIsMissingWithWhatHoldsItIsAbsent) {
  TempDirectory root;
  const std::string log = root / "INSTLOG.000";
  WriteFileBytes(root / "A.TXT", "a file");
  WriteFileBytes(root / "badXname", "what the wildcard would find");
  ASSERT_EQ(Kit().EnableLogging(log), 0);
  struct Case {
    std::string key, data;
  };
  const std::vector<Case> cases = {
      {"PrivateFile", Quoted(root / "Missing\\Deeper\\A.DLL")},
      {"SharedFile", Quoted(root / "Missing", "B.DLL")},
      {"CreateDir", Quoted(root / "Missing\\Deeper")},
      {"RegKey", Quoted("HKEY_CURRENT_USER\\Software", "CaptureMissing\\A\\B")},
      {"RegValue", Quoted("HKEY_CURRENT_USER\\Software\\CaptureMissing\\A", "N")},
      {"CreateDir", Quoted(root / "bad<name")},
      {"PrivateFile", Quoted(root / "A.TXT\\B.TXT")},
      {"PrivateFile", Quoted(root / "bad>name")},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Kit().NewAction(c.key, c.data), 0) << c.key;
    std::vector<BeforeImage> images = LastImages(log);
    EXPECT_FALSE(images.empty()) << c.key;
    for (const BeforeImage& image : images)
      EXPECT_FALSE(image.existed) << c.key << " " << image.path;
    ASSERT_EQ(Kit().CommitAction(), 0);
  }
  ASSERT_EQ(Kit().DisableLogging(), 0);
}

// Something that is there but cannot be read (its read denied, a sharing violation) gets no
// image: one saying "absent" would have a rollback delete it. The action is refused: nothing
// is written, NewAction answers the read's error and the toolkit says what could not be read.
// The action stays open so that the caller's commit closes it and not another, and it is
// never written, not even by that commit.
class UnreadableThingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(file_, "there");
    platform::UniqueRegKey key;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\CaptureDenied", key.put()),
              ERROR_SUCCESS);
    const DWORD number = 3;
    ASSERT_EQ(RegSetValueExA(key.get(), "N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof number),
              ERROR_SUCCESS);
    ASSERT_EQ(Kit().EnableLogging(log_), 0);
  }
  void TearDown() override {
    Kit().DisableLogging();
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\CaptureDenied");
  }

  // Begins the action, which must be refused with the error, saying that the subject cannot
  // be read; then commits it, which must be refused the same way. The log stays as it was.
  void ExpectRefused(const std::string& key, const std::string& data, long error,
                     const std::string& subject) {
    const std::string before = ReadFileBytes(log_);
    const std::string text = subject +
                             " cannot be read, so the install log cannot record it before it is "
                             "changed: " +
                             platform::SystemErrorText(static_cast<DWORD>(error));
    EXPECT_EQ(Kit().NewAction(key, data), error) << key;
    EXPECT_EQ(Kit().LogFailureText(), text);
    EXPECT_EQ(ReadFileBytes(log_), before) << "no BEGIN, no image";
    EXPECT_NE(Kit().fWithinAction(), 0) << "held open for the caller's commit or abort";
    EXPECT_EQ(Kit().CommitAction(), error) << "a change on no record";
    EXPECT_EQ(Kit().LogFailureText(), text);
    EXPECT_EQ(Kit().fWithinAction(), 0);
    EXPECT_EQ(ReadFileBytes(log_), before) << "never written, not even later";
    EXPECT_FALSE(FileExists(log_ + ".BAK\\" + std::to_string(Kit().LastActionId()) + ".BAK"))
        << "no backup that no record names";
    // The next call tells of itself.
    ASSERT_EQ(Kit().LogNote("next"), 0);
    EXPECT_EQ(Kit().LogFailureText(), "");
    platform::InstallLogContents contents = platform::ParseInstallLog(ReadFileBytes(log_));
    EXPECT_TRUE(contents.sound()) << platform::DescribeProblems(contents);
    EXPECT_TRUE(contents.actions.empty());
  }

  TempDirectory root_;
  const std::string log_ = root_ / "INSTLOG.000";
  const std::string file_ = root_ / "THERE.DLL";
};

TEST_F(UnreadableThingTest, AValueWhoseReadIsDenied) {
  platform::Replaced<&platform::WindowsServices::RegQueryValueExA> denied(
      [&](HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
        if (std::string(name) == "N") return static_cast<LONG>(ERROR_ACCESS_DENIED);
        return denied.original()(key, name, reserved, type, data, size);
      });
  ExpectRefused("RegValue", Quoted("HKEY_CURRENT_USER\\Software\\CaptureDenied", "N"),
                ERROR_ACCESS_DENIED,
                "The value \"N\" of the registry key HKEY_CURRENT_USER\\Software\\CaptureDenied");
}

TEST_F(UnreadableThingTest, AKeyWhoseOpeningIsDenied) {
  platform::Replaced<&platform::WindowsServices::RegOpenKeyExA> denied(
      [&](HKEY parent, LPCSTR path, DWORD options, REGSAM access, PHKEY result) {
        if (std::string(path) == "Software\\CaptureDenied")
          return static_cast<LONG>(ERROR_ACCESS_DENIED);
        return denied.original()(parent, path, options, access, result);
      });
  ExpectRefused("RegKey", Quoted("HKEY_CURRENT_USER\\Software", "CaptureDenied\\New"),
                ERROR_ACCESS_DENIED, "The registry key HKEY_CURRENT_USER\\Software\\CaptureDenied");
  // The default value of a key that cannot be opened cannot be read either.
  ExpectRefused("RegValue", Quoted("HKEY_CURRENT_USER\\Software\\CaptureDenied", ""),
                ERROR_ACCESS_DENIED,
                "The default value of the registry key HKEY_CURRENT_USER\\Software\\CaptureDenied");
}

TEST_F(UnreadableThingTest, AFileThatCannotBeLookedAt) {
  platform::Replaced<&platform::WindowsServices::FindFirstFileA> denied(
      [&](LPCSTR path, LPWIN32_FIND_DATAA found) {
        if (std::string(path) != file_) return denied.original()(path, found);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      });
  ExpectRefused("PrivateFile", Quoted(file_), ERROR_ACCESS_DENIED, "The file " + file_);
}

TEST_F(UnreadableThingTest, ADirectoryThatCannotBeLookedAt) {
  const std::string directory = root_ / "Held";
  platform::Replaced<&platform::WindowsServices::GetFileAttributesA> held([&](LPCSTR path) {
    if (std::string(path) != directory) return held.original()(path);
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_FILE_ATTRIBUTES;
  });
  ExpectRefused("CreateDir", Quoted(directory), ERROR_SHARING_VIOLATION,
                "The directory " + directory);
}

// The shared file is there and is copied aside first; its count cannot be read, so the copy
// goes again with the rest of the action.
TEST_F(UnreadableThingTest, TheCountOfASharedFileThatIsThere) {
  const std::string count_name = platform::toolkit::LongPathOrSame(file_);
  {
    platform::UniqueRegKey counts;
    ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE,
                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                            counts.put()),
              ERROR_SUCCESS);
    const DWORD users = 1;
    ASSERT_EQ(RegSetValueExA(counts.get(), count_name.c_str(), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&users), sizeof users),
              ERROR_SUCCESS);
  }
  platform::Replaced<&platform::WindowsServices::RegQueryValueExA> denied(
      [&](HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
        if (std::string(name) == count_name) return static_cast<LONG>(ERROR_ACCESS_DENIED);
        return denied.original()(key, name, reserved, type, data, size);
      });
  ExpectRefused(
      "SharedFile", Quoted(root_.path(), "THERE.DLL"), ERROR_ACCESS_DENIED,
      "The value \"" + count_name + "\" of the registry key " + platform::kSharedCountsKey);
  EXPECT_EQ(ReadFileBytes(file_), "there");
}

// A profile file held open without sharing by another program cannot be read: its entries
// are not imaged absent.
TEST_F(UnreadableThingTest, AProfileFileHeldOpen) {
  HANDLE in_use = CreateFileA(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(in_use, INVALID_HANDLE_VALUE);
  ExpectRefused("ProfileEntry", "\"" + file_ + "\", \"S\", \"K\"", ERROR_SHARING_VIOLATION,
                "The entry \"K\" of the section [S] of the file " + file_);
  CloseHandle(in_use);
}

// An entry's action images its file (whether it was there, with no copy, not even later) and
// the entry as the system's profile reader gives it: absent, empty, or its whole value, however
// long; at its commit, the entry as written.
TEST(BeforeImageCaptureTest, AProfileEntryIsImagedWithItsFile) {
  TempDirectory root;
  const std::string log = root / "INSTLOG.000";
  const std::string ini = root / "A.INI";
  const std::string long_value(600, 'v');
  WriteFileBytes(ini, "[S]\r\nEmpty=\r\nLong=" + long_value + "\r\n; K=comment\r\n");
  ASSERT_EQ(Kit().EnableLogging(log), 0);
  auto entry = [&](const std::string& path, const std::string& key) {
    return "\"" + path + "\", \"S\", \"" + key + "\"";
  };
  struct Case {
    std::string path;
    const char* key;
    bool file_there;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {root / "NEW.INI", "K", false, std::nullopt},
      {ini, "K", true, std::nullopt},
      {ini, "Empty", true, ""},
      {ini, "long", true, long_value},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.key);
    ASSERT_EQ(Kit().NewAction("ProfileEntry", entry(c.path, c.key)), 0);
    ASSERT_EQ(Kit().TakeMissingBackups(), 0);
    std::vector<BeforeImage> images = LastImages(log);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].kind, BeforeKind::kFile);
    EXPECT_EQ(images[0].existed, c.file_there);
    EXPECT_EQ(images[0].backup, "") << "the entry's own image puts it back";
    EXPECT_EQ(images[1].kind, BeforeKind::kProfileEntry);
    EXPECT_EQ(images[1].section, "S");
    EXPECT_EQ(images[1].existed, c.value.has_value());
    EXPECT_EQ(images[1].value_data, c.value.value_or(""));
    WritePrivateProfileStringA("S", c.key, "written", c.path.c_str());
    ASSERT_EQ(Kit().CommitAction(), 0);
    platform::InstallLogContents contents = platform::ParseInstallLog(ReadFileBytes(log));
    ASSERT_EQ(contents.actions.back().installed.size(), 1u);
    EXPECT_EQ(contents.actions.back().installed[0].back(), "written");
  }
  EXPECT_FALSE(FileExists(log + ".BAK"));
  ASSERT_EQ(Kit().DisableLogging(), 0);
}

// Commands to the real Program Manager server (Wine's, in the shell: it keeps groups as folders
// of the user's Programs folder and items as links in them), as the installer sends them.
void TellProgMan(const std::vector<std::optional<std::string>>& commands) {
  platform::DdeConversation conversation(platform::kProgManService, platform::kProgManService);
  ASSERT_TRUE(conversation.connected()) << conversation.last_error();
  for (const std::optional<std::string>& command : commands) {
    ASSERT_TRUE(command);
    EXPECT_TRUE(conversation.Execute(*command, platform::kProgManAnswerMilliseconds)) << *command;
  }
}

// A group and an item are imaged as the server tells of them, with the folders and links a
// shell of Start-menu folders makes for them in the user's and the all-users Programs folders:
// absent before the installer's commands, there after. Wine's server does not tell what a group
// holds, so an item of a group that is there is unknown; its links are copied aside, each to a
// backup of its own, also when one of them was held open at first.
TEST(BeforeImageCaptureTest, ProgramManagerGroupsAndItemsAreImagedAsTheServerTellsOfThem) {
  TempDirectory root;
  const std::string log = root / "INSTLOG.000";
  const std::string group = "Capture (1), [x]";
  const std::string title = "Read, me";
  ASSERT_EQ(Kit().EnableLogging(log), 0);

  ASSERT_EQ(Kit().NewAction("ProgManGroup", Quoted(group)), 0);
  std::vector<BeforeImage> images = LastImages(log);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].kind, BeforeKind::kProgManGroup);
  EXPECT_EQ(images[0].path, group);
  EXPECT_FALSE(images[0].existed || images[0].unknown) << "the server lists no such group";
  const std::string user_folder = images[1].path;
  const std::string common_folder = images[2].path;
  for (const BeforeImage& folder : {images[1], images[2]}) {
    EXPECT_EQ(folder.kind, BeforeKind::kDirectory);
    EXPECT_TRUE(folder.path.ends_with("\\Programs\\" + group)) << folder.path;
    EXPECT_FALSE(folder.existed);
  }
  EXPECT_NE(user_folder, common_folder);
  TellProgMan({platform::CreateGroupCommand(group), platform::ShowGroupCommand(group)});
  ASSERT_EQ(Kit().CommitAction(), 0);

  ASSERT_EQ(Kit().NewAction("ProgManItem", Quoted(group, title)), 0);
  images = LastImages(log);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_EQ(images[0].kind, BeforeKind::kProgManItem);
  EXPECT_EQ(images[0].value_name, title);
  EXPECT_TRUE(images[0].unknown) << "Wine's server does not tell what a group holds";
  EXPECT_FALSE(images[1].existed || images[2].existed) << "its links tell";
  EXPECT_EQ(images[1].path, user_folder + "\\" + title + ".lnk");
  EXPECT_EQ(images[2].path, common_folder + "\\" + title + ".lnk");
  TellProgMan({platform::ShowGroupCommand(group),
               platform::AddItemCommand("C:\\windows\\notepad.exe ", title)});
  ASSERT_EQ(Kit().CommitAction(), 0);
  const std::string user_link = user_folder + "\\" + title + ".lnk";
  const std::string common_link = common_folder + "\\" + title + ".lnk";
  ASSERT_TRUE(FileExists(user_link)) << "the server made the item as a link";
  ASSERT_TRUE(CreateDirectoryA(common_folder.c_str(), nullptr));
  WriteFileBytes(common_link, "another link");

  ASSERT_EQ(Kit().NewAction("ProgManGroup", Quoted(group)), 0);
  images = LastImages(log);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_TRUE(images[0].existed);
  EXPECT_TRUE(images[1].existed && images[2].existed);
  ASSERT_EQ(Kit().CommitAction(), 0);

  {
    HANDLE held = CreateFileA(common_link.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ASSERT_EQ(Kit().NewAction("ProgManItem", Quoted(group, title)), 0);
    CloseHandle(held);
  }
  const std::string id = std::to_string(Kit().LastActionId());
  images = LastImages(log);
  ASSERT_EQ(images.size(), 3u);
  EXPECT_TRUE(images[0].unknown);
  EXPECT_EQ(images[1].backup, log + ".BAK\\" + id + ".BAK");
  EXPECT_EQ(ReadFileBytes(images[1].backup), ReadFileBytes(user_link));
  EXPECT_EQ(images[2].backup, "") << "held open";
  ASSERT_EQ(Kit().TakeMissingBackups(), 0);
  images = LastImages(log);
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[3].path, common_link);
  EXPECT_EQ(images[3].backup, log + ".BAK\\" + id + ".2.BAK") << "a copy of its own";
  EXPECT_EQ(ReadFileBytes(images[3].backup), "another link");
  EXPECT_EQ(ReadFileBytes(images[1].backup), ReadFileBytes(user_link)) << "the first one kept";
  ASSERT_EQ(Kit().CommitAction(), 0);

  // An item of a group the server does not list is not there either; names that are no
  // single folder or file name get no folder or link image.
  struct Case {
    std::string key, data;
    std::size_t images;
    bool unknown;
  };
  for (const Case& c : {Case{"ProgManItem", Quoted("No Such Group", title), 3, false},
                        Case{"ProgManGroup", Quoted("Outer\\Inner"), 1, false},
                        Case{"ProgManItem", Quoted(group, "a/b"), 1, true}}) {
    ASSERT_EQ(Kit().NewAction(c.key, c.data), 0) << c.data;
    images = LastImages(log);
    EXPECT_EQ(images.size(), c.images) << c.data;
    EXPECT_EQ(images[0].unknown, c.unknown) << c.data;
    for (const BeforeImage& image : images) EXPECT_FALSE(image.existed) << image.path;
    ASSERT_EQ(Kit().CommitAction(), 0);
  }
  ASSERT_EQ(Kit().DisableLogging(), 0);
  TellProgMan({platform::DeleteGroupCommand(group)});
  DeleteFileA(common_link.c_str());
  RemoveDirectoryA(common_folder.c_str());
}

}  // namespace
