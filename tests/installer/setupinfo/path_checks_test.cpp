// Turning typed directories into usable full paths, and making sure drives can be read.

#include "installer/setupinfo/path_checks.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

#include "installer/driver/setup.h"
#include "tests/support/test_support.h"

namespace setupinfo {
namespace {

using testing_support::ScriptedMessageBoxes;

constexpr UINT kBoxKind = 0xFFF;  // buttons, icon and default button of a box's flags
constexpr char kInvalidEnd[] =
    "\n\nis invalid, incomplete, or write protected.  Please type a full path with drive "
    "letter; for example 'C:\\APPS'.";
// Expected directly after the path in the box, so the path under test is joined in front of it.
constexpr char kDriveDoor[] =
    "\n\nPlease verify the drive door is closed and that the disk is formatted and free of "
    "errors.";

// The size test comes first because the subtraction is unsigned: with a shorter text it would wrap
// and compare would throw.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A directory whose full path is longer than the system's path parser takes.
std::string MakeLongDirectory(const std::string& base) {
  // The base has to end in a backslash, since the first name is put straight after it. Each round
  // adds 41 characters, 40 letters and a backslash, until the path has at least 200.
  std::string path = base;
  while (path.size() < 200) {
    path += std::string(40, 'd');
    // CreateDirectoryA makes one level at a time, so every level is created before the next is
    // added. An empty result tells the caller that this failed.
    if (!CreateDirectoryA(path.c_str(), nullptr)) return "";
    path += '\\';
  }
  return path;
}

// Gives each test a Setup with its texts set and a scratch directory as current directory. The
// order of the members matters: the starting directory is recorded before the constructor's body
// moves away from it.
class PathChecksTest : public ::testing::Test {
 protected:
  PathChecksTest() {
    testing_support::SetStartUpTexts(setup_, "Tarn Ridge");
    // Relative texts such as "sub\dir" are expected to resolve against the scratch directory,
    // which this makes true.
    SetCurrentDirectoryA(scratch_.path().c_str());
  }
  // The body runs before the members are destroyed, so the process has left the scratch directory
  // by the time scratch_ goes. Windows does not remove a directory that is some process's current
  // one.
  ~PathChecksTest() override { SetCurrentDirectoryA(starting_directory_.c_str()); }

  std::string StartingDirectory() const {
    char buffer[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(sizeof buffer, buffer);
    return buffer;
  }

  testing_support::ProgramEndCatcher end_;
  const std::string starting_directory_ = StartingDirectory();
  testing_support::TempDirectory scratch_;
  ::Setup setup_;
};

TEST_F(PathChecksTest, WithoutFlagsAnyWellFormedDirectoryIsMadeFullAndNothingIsShown) {
  std::string existing = scratch_.path();
  std::string file = scratch_ / "file.txt";
  testing_support::WriteFileBytes(file, "x");
  std::string long_directory = MakeLongDirectory(existing);
  // An empty string means that a level could not be created, and the long case would then test
  // nothing.
  ASSERT_FALSE(long_directory.empty());
  ASSERT_GT(long_directory.size(), 128u);

  struct Case {
    std::string text;
    std::string expected;
  };
  // Accepted texts come back full and with one closing backslash; refused ones come back empty.
  // "C:" and "APPS" have no backslash from the third character on, and file names something that
  // is not a directory. The two long paths differ in outcome: the existing one passes, the missing
  // one is refused although existence is not asked for.
  const Case cases[] = {
      {existing.substr(0, existing.size() - 1), existing},
      {existing, existing},
      {existing + "not\\yet\\made", existing + "not\\yet\\made\\"},
      {"sub\\dir", existing + "sub\\dir\\"},
      {"E:sub\\dir", "E:\\sub\\dir\\"},
      {"C:\\", "C:\\"},
      {long_directory.substr(0, long_directory.size() - 1), long_directory},
      {"C:", ""},
      {"APPS", ""},
      {file, ""},
      {"C:\\a<b", ""},
      {"C:\\apps|x\\doc", ""},
      {existing + "wild*", ""},
      {"C:\\" + std::string(200, 'm') + "\\missing", ""},
  };
  // One object spans the whole loop, so a box raised by any of the cases fails the check after it.
  ScriptedMessageBoxes boxes;
  for (const Case& c : cases)
    EXPECT_EQ(ValidatePath(setup_.session, c.text, false, false), c.expected) << c.text;
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PathChecksTest, WithMessagesARefusedTextIsExplainedInTheInvalidDirectoryBox) {
  std::string missing = scratch_ / "missing";
  struct Case {
    std::string text;
    bool must_exist;
    std::string expected;
    std::optional<std::string> box_start;  // the start of the box's text; none when no box
  };
  // The same missing path appears twice to show what must_exist changes: without it the path is
  // made full, with it the text is refused and the box opens with an extra sentence.
  const Case cases[] = {
      {scratch_.path(), true, scratch_.path(), std::nullopt},
      {missing, false, missing + "\\", std::nullopt},
      {missing, true, "", "The directory doesn't exist!\n\nThe specified directory:"},
      {"C:", true, "", "The specified directory:"},
      {"C:\\a<b", false, "", "The specified directory:"},
  };
  for (const Case& c : cases) {
    // A new script for each case, so that shown()[0] is this case's own box.
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(ValidatePath(setup_.session, c.text, c.must_exist, true), c.expected) << c.text;
    if (!c.box_start) {
      EXPECT_TRUE(boxes.shown().empty()) << c.text;
      continue;
    }
    // An ASSERT, because the lines below index the list.
    ASSERT_EQ(boxes.shown().size(), 1u) << c.text;
    // The box quotes the text as it was typed, not a completed path.
    EXPECT_EQ(boxes.shown()[0].text, *c.box_start + "\n\n" + c.text + kInvalidEnd);
    EXPECT_EQ(boxes.shown()[0].title, "Invalid Directory Name");
    EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
  }
}

// Both flags are false here and the box still comes: a share that cannot be read is asked about
// even when refused texts are not explained.
TEST_F(PathChecksTest, AnUnreachableShareIsAskedAboutWithTheWholePathAndCancelRefusesIt) {
  std::string path = "\\\\nosuchserver\\share\\dir";
  ScriptedMessageBoxes boxes({IDCANCEL});

  // The path goes in with a closing backslash, and the box is expected to show it without one.
  EXPECT_EQ(ValidatePath(setup_.session, path + "\\", false, false), "");

  ASSERT_EQ(boxes.shown().size(), 1u);
  const std::string& text = boxes.shown()[0].text;
  std::string end = "\n\nCannot read network path '" + path +
                    "'.\n\nPlease verify that this path is correct and that you have "
                    "permission to access it.";
  EXPECT_TRUE(EndsWith(text, end)) << text;
  // The system's wording is not fixed, so only its presence ahead of the known ending is checked.
  EXPECT_GT(text.size(), end.size()) << "no description of the failure";
  EXPECT_EQ(boxes.shown()[0].title, "Tarn Ridge Setup");
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind,
            static_cast<UINT>(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
}

TEST_F(PathChecksTest, ReadableDrivesAreReadyWithoutABox) {
  ScriptedMessageBoxes boxes;
  // These two checks hold the premise: without them the loop could pass with E: and F: being
  // ordinary fixed disks.
  ASSERT_EQ(GetDriveTypeA("E:\\"), static_cast<UINT>(DRIVE_REMOVABLE));
  ASSERT_EQ(GetDriveTypeA("F:\\"), static_cast<UINT>(DRIVE_CDROM));
  for (const char* path : {"C:\\", "c:\\windows\\", "E:\\", "e:", "F:\\"})
    EXPECT_TRUE(CheckDriveReady(setup_.session, path, "Change Directory")) << path;
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(setup_.session.busy_count, 0);
}

TEST_F(PathChecksTest, AMissingDriveAsksUntilCancelled) {
  ASSERT_EQ(GetDriveTypeA("Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
  // The first answer causes a second attempt, which fails in the same way and shows the same text;
  // the second answer ends the loop with false.
  ScriptedMessageBoxes boxes({IDRETRY, IDCANCEL});

  EXPECT_FALSE(CheckDriveReady(setup_.session, "Q:\\APP", "Change Directory"));

  ASSERT_EQ(boxes.shown().size(), 2u);
  const std::string& text = boxes.shown()[0].text;
  std::string end = std::string("\n\nCannot read drive Q:\\APP") + kDriveDoor;
  EXPECT_TRUE(EndsWith(text, end)) << text;
  EXPECT_GT(text.size(), end.size()) << "no description of the failure";
  EXPECT_EQ(boxes.shown()[0].title, "Change Directory");
  // 53 is MB_RETRYCANCEL (5) plus MB_ICONEXCLAMATION (48). The mask drops the higher flag bits,
  // such as the task-modal one.
  EXPECT_EQ(boxes.shown()[0].flags & kBoxKind, 53u);
  EXPECT_EQ(boxes.shown()[1].text, text);
  EXPECT_EQ(setup_.session.busy_count, 0);
}

TEST_F(PathChecksTest, ARemovableDriveIsReadyOnRetryOnceItsDiskIsBack) {
  // Drive E: is backed by a directory. Removing that directory leaves the letter in place with
  // nothing readable behind it, like a drive without its disk.
  std::string disk = testing_support::WindowsPathOfUnix(*testing_support::ExtraDriveBacking('e'));
  testing_support::RemoveTree(disk);
  int boxes = 0;
  platform::Replaced<&platform::WindowsServices::MessageBoxA> inserting_the_disk(
      [&](HWND, LPCSTR text, LPCSTR, UINT) {
        ++boxes;
        EXPECT_TRUE(EndsWith(text, std::string("Cannot read drive E:\\") + kDriveDoor)) << text;
        // The disk comes back before the box answers, so the attempt after IDRETRY succeeds and
        // the count stays at one.
        CreateDirectoryA(disk.c_str(), nullptr);
        return IDRETRY;
      });

  EXPECT_TRUE(CheckDriveReady(setup_.session, "E:\\", "Change Directory"));
  EXPECT_EQ(boxes, 1);
}

}  // namespace
}  // namespace setupinfo
