// The before-images that the toolkit's NewAction writes, on a real machine: what each action
// key records, the backup copy beside the log, and their removal after a finished installation.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "installer/platform/before_image.h"
#include "installer/platform/install_log_format.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/win_handles.h"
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

}  // namespace
