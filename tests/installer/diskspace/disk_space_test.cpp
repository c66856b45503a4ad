// The disk-space calculation on real drives: figures asked of the drive that was made current,
// the temporary directory from the environment, the needs of setup information file sections,
// the review, and the failures that end the installation.

#include "installer/diskspace/disk_space.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <optional>
#include <vector>

#include "installer/driver/setup.h"
#include "installer/messages/dialogs.h"
#include "installer/platform/forms.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/system_error_text.h"
#include "installer/platform/win_handles.h"
#include "installer/platform/windows_services.h"
#include "installer/session/messages.h"
#include "tests/support/test_support.h"

namespace diskspace {
namespace {

using testing_support::ScriptedMessageBoxes;

// The mask drops the higher bits, such as those for modality, so the checks compare only what the
// person sees and can press.
constexpr UINT kBoxKind = 0xFFF;  // buttons, icon and default button of a box's flags
constexpr char kFreeSpaceUnknown[] = "Error determining disk space free for drive ";
constexpr char kAllocationUnitUnknown[] = "Error determining allocation unit for drive ";
constexpr char kCalculationFailed[] = "An error occurred while calculating required disk space.";

std::string CurrentDirectory() {
  char buffer[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof buffer, buffer);
  return buffer;
}

// Both figures are 32-bit, like those of the drive table they are compared with.
struct RealFigures {
  std::int32_t free_space;
  std::int32_t allocation_unit;
};
// Through the service, which answers for a drive of its own that is no tmpfs here.
RealFigures FiguresOf(const std::string& root) {
  DWORD sectors = 0, bytes = 0, free_clusters = 0, clusters = 0;
  EXPECT_TRUE(platform::Services().GetDiskFreeSpaceA(root.c_str(), &sectors, &bytes,
                                                     &free_clusters, &clusters))
      << root;
  // Widened before multiplying, since the free bytes of a large drive do not fit in 32 bits. With
  // 8 sectors of 512 bytes the unit is 4096, and 2000000 free clusters make 8192000000 bytes,
  // which the return statement cuts to 2147483647.
  unsigned long long unit = static_cast<unsigned long long>(sectors) * bytes;
  unsigned long long free_bytes = unit * free_clusters;
  return {static_cast<std::int32_t>(free_bytes > 0x7FFFFFFF ? 0x7FFFFFFF : free_bytes),
          static_cast<std::int32_t>(unit)};
}

// Rounds a size up to whole allocation units, and leaves an exact multiple alone. With a unit of
// 4096, 5000 leaves a remainder of 904, so 3192 is added to give 8192. The unit must not be 0.
std::int32_t Rounded(std::int32_t size, std::int32_t unit) {
  return size % unit == 0 ? size : size + (unit - size % unit);
}

std::string Upper(std::string text) {
  // toupper is defined only for unsigned char values and EOF, so a char that may be negative is
  // converted first.
  for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return text;
}

// An environment variable set (or removed, for nothing) while the object lives.
class EnvironmentSet {
 public:
  EnvironmentSet(const char* name, std::optional<std::string> value) : name_(name) {
    char buffer[1024];
    DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    // A variable that was not set leaves saved_ empty. The destructor then passes null, which
    // removes the variable again.
    if (length > 0 && length < sizeof buffer) saved_ = std::string(buffer, length);
    SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
  }
  // A copy would put the old value back a second time, perhaps while the other object should still
  // be in force.
  EnvironmentSet(const EnvironmentSet&) = delete;
  EnvironmentSet& operator=(const EnvironmentSet&) = delete;
  ~EnvironmentSet() { SetEnvironmentVariableA(name_, saved_ ? saved_->c_str() : nullptr); }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class DiskSpaceTest : public ::testing::Test {
 protected:
  // Points the setup information file into a temporary directory and $(AppPath) at E:\APP\, then
  // makes another temporary directory current, so that a change of current directory left behind
  // by the calculation shows up.
  DiskSpaceTest() {
    testing_support::SetStartUpTexts(setup_, "Quillora Rirovoz");
    setup_.setup_info.setup_info_path = windows_ / "SETUP.LST";
    setup_.setup_info.destination_directory = "E:\\APP\\";
    SetCurrentDirectoryA(working_.path().c_str());
  }
  // This body runs before the members are destroyed, so the process has left the working directory
  // by the time that directory is to be removed. Windows does not remove a directory that is
  // current.
  ~DiskSpaceTest() override { SetCurrentDirectoryA(starting_directory_.c_str()); }

  void WriteSetupList(const std::string& sections) {
    testing_support::WriteFileBytes(setup_.setup_info.setup_info_path,
                                    "[Setup]\r\nTitle=Quillora Rirovoz\r\n" + sections);
  }

  // Initialised before the constructor's body changes the current directory, so it holds the one
  // the process started in.
  const std::string starting_directory_ = CurrentDirectory();
  // E:, F: and G: are drives of their own: their free space is read twice, once by the
  // calculation and once by the test.
  testing_support::OwnDriveFigures own_drives_;
  testing_support::TempDirectory windows_;
  testing_support::TempDirectory working_;
  ::Setup setup_;
};

// X: is a small drive that can be filled up and E: a roomy one. The drive is named in several
// ways, as a bare letter, with a colon or as a path in either case, and each must give the figures
// of that drive.
TEST_F(DiskSpaceTest, FiguresAreThoseOfTheAskedDriveAndTheCurrentDirectoryComesBack) {
  if (!testing_support::FullDiskSkipReason().empty()) GTEST_SKIP() << testing_support::FullDiskSkipReason();
  ScriptedMessageBoxes boxes;
  const std::string before = CurrentDirectory();
  RealFigures e = FiguresOf("E:\\");
  RealFigures x = FiguresOf("X:\\");
  // The limit makes sure the filler below can fill X:. The next check makes sure the two drives
  // differ, or an answer from the wrong drive would pass unnoticed.
  ASSERT_LE(x.free_space, 512 * 1024);
  ASSERT_NE(x.free_space, e.free_space);

  EXPECT_EQ(DriveFreeSpace(setup_.session, "X:"), x.free_space);
  EXPECT_EQ(DriveAllocationUnit(setup_.session, "x:\\some\\dir\\"), x.allocation_unit);
  EXPECT_EQ(DriveFreeSpace(setup_.session, "e:\\app\\"), e.free_space);
  EXPECT_EQ(DriveAllocationUnit(setup_.session, "E"), e.allocation_unit);
  EXPECT_EQ(CurrentDirectory(), before);

  // A disk filled to the last cluster has no free space, which is an answer, not a failure.
  {
    // The handle closes at the end of this block but the file stays, so the drive is still full
    // when it is asked below.
    platform::UniqueFile filler(CreateFileA("X:\\FILLER.BIN", GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(filler);
    const std::string block(512, 'f');
    DWORD written = 1;
    // Up to 4096 x 512 = 2097152 bytes, four times the most that X: may have free. The loop ends
    // earlier, at the first write that fails or writes nothing.
    for (int n = 0; n < 4096 && written > 0; ++n)
      if (!WriteFile(filler.get(), block.data(), static_cast<DWORD>(block.size()), &written, nullptr))
        break;
  }
  ASSERT_EQ(FiguresOf("X:\\").free_space, 0);
  // 0 has to be told apart from -1, the answer for a figure that could not be had.
  EXPECT_EQ(DriveFreeSpace(setup_.session, "X:\\"), 0);
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_TRUE(boxes.shown().empty());
}

// A figure can fail because the drive cannot be made current or because the toolkit gives no
// answer. In each case the caller gets -1, the current directory is put back, and one box shows a
// description, an empty line, and the message with the drive.
TEST_F(DiskSpaceTest, AFigureThatCannotBeHadIsMinusOneWithALoggedBox) {
  struct Case {
    std::string name;
    bool free_space;  // else the allocation unit
    std::string drive;
    // Replaces only the toolkit function that the case asks; the other one stays real.
    std::function<long()> toolkit_answer;                 // empty: the real one
    std::function<BOOL(LPCSTR)> set_current_directory;  // empty: the real one
    std::string description;                            // before the two line feeds
    std::string shown_drive;
  };
  // In the last case the directory change reports success without doing anything, and the toolkit
  // would give a plausible 4096. The result must still be -1, so the calculation cannot rely on
  // the reported success alone. The shown drive is the first two characters in the case they were
  // given: "e:\x\" becomes "e:".
  const std::vector<Case> cases = {
      {"no such drive", true, "q:\\app\\", nullptr, nullptr, "(the system's)", "q:"},
      {"the drive cannot be asked", false, "E:", [] {
         // The last error is what makes this 0 a failure. A full disk also answers 0, but without
         // an error.
         SetLastError(ERROR_NOT_READY);
         return 0L;
       }, nullptr, platform::SystemErrorText(ERROR_NOT_READY), "E:"},
      {"the toolkit answers -1", true, "E:\\", [] { return -1L; }, nullptr, "", "E:"},
      {"the drive does not become current", false, "e:\\x\\", [] { return 4096L; },
       [](LPCSTR) { return TRUE; }, "", "e:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The real function is handed in by the caller, which reads it from the table before the
    // replacement takes its place.
    auto answer_for = [&](bool asked, const std::function<long()>& real) {
      return asked && c.toolkit_answer ? c.toolkit_answer : real;
    };
    platform::Replaced<&platform::SetupToolkit::DISKSPACEFREE> free_space(
        answer_for(c.free_space, platform::Toolkit().DISKSPACEFREE));
    platform::Replaced<&platform::SetupToolkit::AllocUnit> allocation_unit(
        answer_for(!c.free_space, platform::Toolkit().AllocUnit));
    platform::Replaced<&platform::WindowsServices::SetCurrentDirectoryA> change(
        c.set_current_directory ? c.set_current_directory
                                : platform::Services().SetCurrentDirectoryA);
    const std::string before = CurrentDirectory();
    ScriptedMessageBoxes boxes;
    std::int32_t figure = c.free_space ? DriveFreeSpace(setup_.session, c.drive)
                                       : DriveAllocationUnit(setup_.session, c.drive);

    EXPECT_EQ(figure, -1);
    EXPECT_EQ(CurrentDirectory(), before);
    ASSERT_EQ(boxes.shown().size(), 1u);
    const testing_support::ShownMessageBox& box = boxes.shown()[0];
    std::string message = std::string(c.free_space ? kFreeSpaceUnknown : kAllocationUnitUnknown);
    std::string ending = "\n\n" + message + c.shown_drive;
    // Guards the subtraction below: the sizes are unsigned, so a shorter text would wrap round to
    // a huge position.
    ASSERT_GE(box.text.size(), ending.size());
    EXPECT_EQ(box.text.substr(box.text.size() - ending.size()), ending);
    std::string description = box.text.substr(0, box.text.size() - ending.size());
    // The system's own wording may differ between systems, so it only has to be there.
    if (c.description == "(the system's)")
      EXPECT_FALSE(description.empty());
    else
      EXPECT_EQ(description, c.description);
    EXPECT_EQ(box.flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(box.title, "Quillora Rirovoz Setup");
  }
}

// TMP goes before TEMP, and an empty TMP counts as none. The path is put into upper case and ends
// in one backslash, whether or not the variable had it: "f:\temp" and "f:\temp\" both give
// F:\TEMP\.
TEST_F(DiskSpaceTest, TheTemporaryDirectoryComesFromTmpOrElseTemp) {
  struct Case {
    std::optional<std::string> tmp;
    std::optional<std::string> temp;
    std::string temporary_directory;
    char drive;  // the letter of entry 1; 0 for no entry
  } cases[] = {
      {"e:\\tmp", "f:\\temp", "E:\\TMP\\", 'E'},
      {std::nullopt, "f:\\temp\\", "F:\\TEMP\\", 'F'},
      {"", "f:\\temp", "F:\\TEMP\\", 'F'},
      // Neither: no temporary directory, and nothing to ask about.
      {std::nullopt, std::nullopt, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temporary_directory);
    // Both variables are set anew in each round and put back at its end, so no case sees the
    // values of the one before.
    EnvironmentSet tmp("TMP", c.tmp);
    EnvironmentSet temp("TEMP", c.temp);
    // What a first disk-space phase left behind.
    setup_.disk.drive_list = "CD";
    // Two entries with made-up figures, so that a reset that kept or merely extended the table
    // would be noticed.
    setup_.disk.drives.assign(2, DriveEntry{1, 2, 3});
    setup_.disk.total_copy_size = 77;
    setup_.disk.largest_split_size = 4096;
    ScriptedMessageBoxes boxes;
    ResetDiskSpaceTables(setup_.session, setup_.disk);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(setup_.disk.temporary_directory, c.temporary_directory);
    EXPECT_EQ(setup_.disk.total_copy_size, 0);
    EXPECT_EQ(setup_.disk.largest_split_size, 4096);  // kept from one phase to the next
    // Without a temporary directory no drive has been met yet, so the table stays empty until a
    // section names one.
    if (c.drive == 0) {
      EXPECT_EQ(setup_.disk.drive_list, "");
      EXPECT_TRUE(setup_.disk.drives.empty());
      continue;
    }
    // The temporary drive becomes the first entry, with its real figures and no need as yet.
    EXPECT_EQ(setup_.disk.drive_list, std::string(1, c.drive));
    ASSERT_EQ(setup_.disk.drives.size(), 1u);
    RealFigures real = FiguresOf(std::string(1, c.drive) + ":\\");
    EXPECT_EQ(setup_.disk.drives[0].free_space, real.free_space);
    EXPECT_EQ(setup_.disk.drives[0].allocation_unit, real.allocation_unit);
    EXPECT_EQ(setup_.disk.drives[0].space_needed, 0);
  }
}

// Retry asks about the same drive again, hence two boxes for two answers. Cancel gives up the
// temporary directory altogether: TEMP names a drive that works, but it is not tried in place of
// TMP.
TEST_F(DiskSpaceTest, ATemporaryDriveThatIsNotReadyIsAskedAboutAndCancelLeavesNoneOfIt) {
  EnvironmentSet tmp("TMP", "r:\\temp");
  EnvironmentSet temp("TEMP", "e:\\temp");
  ScriptedMessageBoxes boxes({IDRETRY, IDCANCEL});
  ResetDiskSpaceTables(setup_.session, setup_.disk);
  ASSERT_EQ(boxes.shown().size(), 2u);
  for (const testing_support::ShownMessageBox& box : boxes.shown()) {
    EXPECT_EQ(box.title,
              "The drive specified by the 'TMP' or 'TEMP' environment variable is not ready.");
    EXPECT_EQ(box.flags & kBoxKind, static_cast<UINT>(MB_RETRYCANCEL | MB_ICONEXCLAMATION));
    EXPECT_NE(box.text.find("R:\\TEMP\\"), std::string::npos) << box.text;
  }
  EXPECT_EQ(setup_.disk.temporary_directory, "");
  EXPECT_EQ(setup_.disk.drive_list, "");
  EXPECT_TRUE(setup_.disk.drives.empty());
}

// F: comes first as the temporary drive, then E: through $(AppPath), then G:. The second section
// adds to the entries of the first, and g: and G: are one drive.
TEST_F(DiskSpaceTest, SectionsAddTheirNeedsPerDriveInTheOrderTheDrivesAreMet) {
  EnvironmentSet tmp("TMP", "F:\\TEMP");
  CreateDirectoryA("E:\\APP", nullptr);
  CreateDirectoryA("E:\\APP\\SUB", nullptr);
  // C.TXT is already in its destination at its full 40000 bytes, so its new copy needs only the
  // difference: with a unit of 4096, 40960 - 40000 = 960 bytes.
  testing_support::WriteFileBytes("E:\\APP\\SUB\\C.TXT", std::string(40000, 'c'));
  // BIG.DAT comes in two pieces, and its size stands on the first line only. 1048577 is one byte
  // over a megabyte, so it takes a further allocation unit: 1052672 bytes with a unit of 4096.
  WriteSetupList(
      "[Files]\r\n"
      "File1=1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,1\r\n"
      "File2=1,,B.TXT,B.TXT,g:\\DATA,,,1/1/97,5000\r\n"
      "File3=1,,C.TXT,C.TXT,e:\\app\\sub,,,1/1/97,40000\r\n"
      "File4=1,split,BIG.1,BIG.DAT,$(AppPath),,,1/1/97,1048577\r\n"
      "File5=2,,BIG.2,BIG.DAT\r\n"
      "[Full]\r\n"
      "File1=1,,D.TXT,D.TXT,f:\\other,,,1/1/97,3\r\n"
      "File2=1,,E.TXT,E.TXT,G:\\DATA,,,1/1/97,1\r\n");
  ScriptedMessageBoxes boxes;
  ResetDiskSpaceTables(setup_.session, setup_.disk);
  const std::string before = CurrentDirectory();
  AddSectionSpaceNeeds(setup_.session, setup_.disk, setup_.setup_info, setup_.registry, "Files");
  AddSectionSpaceNeeds(setup_.session, setup_.disk, setup_.setup_info, setup_.registry, "Full");
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_TRUE(boxes.shown().empty());

  const DiskSpaceState& disk = setup_.disk;
  // Compared in upper case, as the case of the listed letters is not fixed here; their order is.
  ASSERT_EQ(Upper(disk.drive_list), "FEG");
  ASSERT_EQ(disk.drives.size(), 3u);
  const char* roots[] = {"F:\\", "E:\\", "G:\\"};
  for (std::size_t i = 0; i < 3; ++i) {
    RealFigures real = FiguresOf(roots[i]);
    EXPECT_EQ(disk.drives[i].free_space, real.free_space) << roots[i];
    EXPECT_EQ(disk.drives[i].allocation_unit, real.allocation_unit) << roots[i];
  }
  std::int32_t f = disk.drives[0].allocation_unit;
  std::int32_t e = disk.drives[1].allocation_unit;
  std::int32_t g = disk.drives[2].allocation_unit;
  EXPECT_EQ(disk.drives[0].space_needed, Rounded(3, f));
  EXPECT_EQ(disk.drives[1].space_needed,
            Rounded(1, e) + (Rounded(40000, e) - 40000) + Rounded(1048577, e));
  EXPECT_EQ(disk.drives[2].space_needed, Rounded(5000, g) + Rounded(1, g));
  // The total counts every file at its full rounded size. C.TXT enters with all of Rounded(40000,
  // e), though its drive was charged only the difference.
  EXPECT_EQ(disk.total_copy_size, Rounded(3, f) + Rounded(1, e) + Rounded(40000, e) +
                                      Rounded(1048577, e) + Rounded(5000, g) + Rounded(1, g));
  EXPECT_EQ(disk.largest_split_size, Rounded(1048577, e));

  // The copy engine rounds with the same table.
  EXPECT_EQ(RoundToAllocationUnit(setup_.disk, 1, "e:\\APP\\A.TXT"), e);
  // A drive that is not in the table, or a network path without a drive letter, has no known unit,
  // so the size comes back unchanged.
  EXPECT_EQ(RoundToAllocationUnit(setup_.disk, 1, "Q:\\ELSEWHERE\\A.TXT"), 1);
  EXPECT_EQ(RoundToAllocationUnit(setup_.disk, 1, "\\\\server\\share\\A.TXT"), 1);

  // The temporary drive holds the split file while it is joined.
  EXPECT_TRUE(ReviewDiskSpace(setup_.session, setup_.disk));
  EXPECT_EQ(disk.temporary_directory, "F:\\TEMP\\");
  // The review adds the largest split size to the temporary drive's need. That size was rounded
  // with the unit of E:, where BIG.DAT goes, and is not rounded again for F:.
  EXPECT_EQ(disk.drives[0].space_needed, Rounded(3, f) + Rounded(1048577, e));
  EXPECT_FALSE(disk.disk_space_dialog_shown);
  EXPECT_TRUE(boxes.shown().empty());
}

// 600000 bytes are more than the 524288 that X: may have free at most, so the review must open the
// dialog. Install Now accepts the shortage, and the review still returns true.
TEST_F(DiskSpaceTest, AFullDriveIsAcceptedAtTheDialogAndTheRoomiestDriveHoldsTheSplitFile) {
  if (!testing_support::FullDiskSkipReason().empty()) GTEST_SKIP() << testing_support::FullDiskSkipReason();
  // With neither variable set the reset finds no temporary directory, and the review has to choose
  // a drive itself.
  EnvironmentSet tmp("TMP", std::nullopt);
  EnvironmentSet temp("TEMP", std::nullopt);
  WriteSetupList(
      "[Files]\r\n"
      "File1=1,,A.TXT,A.TXT,X:\\APP,,,1/1/97,600000\r\n"
      "File2=1,split,BIG.1,BIG.DAT,$(AppPath),,,1/1/97,1000000\r\n"
      "File3=2,,BIG.2,BIG.DAT\r\n");
  ScriptedMessageBoxes boxes;
  ResetDiskSpaceTables(setup_.session, setup_.disk);
  AddSectionSpaceNeeds(setup_.session, setup_.disk, setup_.setup_info, setup_.registry, "Files");
  ASSERT_EQ(Upper(setup_.disk.drive_list), "XE");
  std::int32_t split = setup_.disk.largest_split_size;
  ASSERT_GE(split, 1000000);

  // The person at the dialog sees the full drive first and installs all the same.
  std::string first_drive;
  testing_support::DialogActs person("frmDskSpace", {[&](forms::Form& form) {
                                       first_drive = form.ControlValue("lblDisk(1)");
                                       form.Press("cmdInstall");
                                     }});
  EXPECT_TRUE(ReviewDiskSpace(setup_.session, setup_.disk));
  EXPECT_EQ(person.shown(), 1u);
  EXPECT_EQ(Upper(first_drive), "X:");
  EXPECT_TRUE(setup_.disk.disk_space_dialog_shown);
  EXPECT_EQ(setup_.session.dialog_result, 1);
  EXPECT_EQ(setup_.disk.temporary_directory, "E:\\");
  // E: is charged twice for BIG.DAT, once as its destination and once as the place where it is
  // joined. With a unit of 4096, 1000000 rounds to 1003520, and the need is 2007040.
  EXPECT_EQ(setup_.disk.drives[1].space_needed, 2 * split);
  EXPECT_TRUE(boxes.shown().empty());
}

// These failures end the run with exit code 5, where a figure that cannot be had only gives -1 and
// a warning.
TEST_F(DiskSpaceTest, ACalculationThatCannotGoOnEndsTheInstallation) {
  struct Case {
    std::string name;
    std::string files;  // the [Files] section's lines
    bool zero_allocation_unit;
    std::string description;  // empty: any
  };
  // In the first case each size fits in 32 bits but the sum, 2200000000, does not. In the last,
  // 2147483648 is a single byte more than the largest 32-bit count.
  const std::vector<Case> cases = {
      {"overflow of the total",
       "File1=1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,2000000000\r\n"
       "File2=1,,B.TXT,B.TXT,$(AppPath),,,1/1/97,200000000\r\n",
       false, "The total size of the files to copy is more than 2147483647 bytes."},
      {"allocation unit of 0", "File1=1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,10\r\n", true,
       "The allocation unit of drive E: is 0 bytes, which no size can be rounded to."},
      {"a size past the largest count", "File1=1,,A.TXT,A.TXT,$(AppPath),,,1/1/97,2147483648\r\n",
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnvironmentSet tmp("TMP", std::nullopt);
    EnvironmentSet temp("TEMP", std::nullopt);
    WriteSetupList("[Files]\r\n" + c.files);
    // Optional, so that the unit is replaced in one case only, and declared out here so that the
    // replacement lasts until the calculation has run.
    std::optional<platform::Replaced<&platform::SetupToolkit::AllocUnit>> zero;
    if (c.zero_allocation_unit)
      zero.emplace([] {
        // With no error set, the 0 is taken as an answer and reaches the rounding, instead of
        // being reported as a figure that could not be had.
        SetLastError(ERROR_SUCCESS);
        return 0L;
      });
    // The cases share one Setup. Clearing the table makes E: a new drive each time, so its
    // allocation unit is asked again.
    ResetDiskSpaceTables(setup_.session, setup_.disk);
    // The window has to be open beforehand, or the check at the end that it is gone would prove
    // nothing.
    messages::ShowStatusMessage(setup_.session, setup_.status_window,
                                "Setup is checking for necessary disk space...");
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(testing_support::ExitCodeOf([&] {
                AddSectionSpaceNeeds(setup_.session, setup_.disk, setup_.setup_info,
                                     setup_.registry, "Files");
              }),
              5u);
    ASSERT_FALSE(boxes.shown().empty());
    const testing_support::ShownMessageBox& box = boxes.shown()[0];
    std::string ending = std::string("\n\n") + kCalculationFailed;
    // Strictly greater, so there must be some description before the fixed ending, even where its
    // wording is left open.
    ASSERT_GT(box.text.size(), ending.size());
    EXPECT_EQ(box.text.substr(box.text.size() - ending.size()), ending);
    std::string description = box.text.substr(0, box.text.size() - ending.size());
    if (c.description.empty())
      EXPECT_FALSE(description.empty());
    else
      EXPECT_EQ(description, c.description);
    EXPECT_EQ(box.flags & kBoxKind, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(box.title, "Setup Message");
    // The installation ended from the status window, which is gone.
    EXPECT_FALSE(setup_.status_window.loaded());
  }
}

}  // namespace
}  // namespace diskspace
