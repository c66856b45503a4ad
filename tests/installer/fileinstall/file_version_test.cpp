/*
 * Checks how a file's version is read into a record, either from its version resource or, with the
 * remote flag, from a "Version=" line of text. Fixture files give real resources, while replaced
 * Windows and toolkit calls produce failures and odd block lengths that no fixture supplies.
 * Records start out filled with a marker byte, so a test can tell which fields a read wrote. The
 * two ways fail differently: the resource read leaves the record as it was, the line read puts the
 * no-version mark in it.
 */
#include "installer/fileinstall/file_version.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "installer/platform/setup_toolkit.h"
#include "installer/platform/windows_services.h"
#include "tests/support/test_support.h"

namespace fileinstall {
namespace {

using platform::Replaced;
using platform::SetupToolkit;
using platform::WindowsServices;
using testing_support::BuildOutputPath;
using testing_support::TempDirectory;
using testing_support::WriteFileBytes;

using Parts = std::array<unsigned, 4>;  // major, minor, third, fourth

Parts PartsOf(const setupinfo::VersionRecord& record) {
  return {record.major, record.minor, record.third, record.fourth};
}

std::string FixturePath(const std::string& name) {
  return BuildOutputPath("tests/installer/fileinstall/version_fixtures/" + name);
}

// A record whose every byte says it was not written.
setupinfo::VersionRecord UntouchedRecord() {
  setupinfo::VersionRecord record;
  // A fill other than zero matters because 0 is a valid version part: a record wrongly cleared
  // would otherwise look untouched.
  std::memset(static_cast<void*>(&record), 0xA5, sizeof record);
  return record;
}

bool IsUntouched(const setupinfo::VersionRecord& record) {
  setupinfo::VersionRecord untouched = UntouchedRecord();
  return std::memcmp(&record, &untouched, sizeof record) == 0;
}

constexpr std::uint32_t kFixedInformationSignature = 0xFEEF04BD;
constexpr std::uint32_t kFileTypeProgram = 1;
constexpr std::uint32_t kFileTypeLibrary = 2;

struct FixtureCase {
  const char* file;
  Parts file_version;
  std::uint32_t product_version_high;
  std::uint32_t product_version_low;
  std::uint32_t file_type;
};

// Found by GoogleTest through the namespace of its argument, so a failing case is shown by its
// file name and not as raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.file; }

class ReadFileVersionOfFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(ReadFileVersionOfFixture, CopiesTheWholeFixedBlockOfTheVersionResource) {
  const FixtureCase& c = GetParam();
  setupinfo::VersionRecord record = UntouchedRecord();
  ASSERT_TRUE(ReadFileVersion(FixturePath(c.file), record));
  EXPECT_EQ(PartsOf(record), c.file_version);
  EXPECT_EQ(record.signature, kFixedInformationSignature);
  EXPECT_EQ(record.product_version_high, c.product_version_high);
  EXPECT_EQ(record.product_version_low, c.product_version_low);
  EXPECT_EQ(record.file_type, c.file_type);
}

// The last fixture has parts above 32767, which a signed 16-bit read would turn negative. Its
// product version shows the packing: 0x9C40 is 40000, 0x8000 is 32768 and 0xFFFF is 65535.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReadFileVersionOfFixture,
    testing::Values(
        FixtureCase{"version_1_2_3_4.dll", {1, 2, 3, 4}, 0x00010002, 0x00030004, kFileTypeLibrary},
        FixtureCase{"version_2_0_0_0.exe", {2, 0, 0, 0}, 0x00020000, 0x00000000, kFileTypeProgram},
        // The file version is the one read, not the product version.
        FixtureCase{"version_file_and_product.dll", {3, 1, 0, 7}, 0x00090008, 0x00070006,
                    kFileTypeLibrary},
        FixtureCase{"version_high_parts.dll", {1, 40000, 32768, 65535}, 0x00019C40, 0x8000FFFF,
                    kFileTypeLibrary}));

TEST(ReadFileVersion, NoVersionResourceOrNoFileGivesFalseAndLeavesTheRecord) {
  for (const std::string& path : {FixturePath("version_none.dll"), FixturePath("missing.dll")}) {
    setupinfo::VersionRecord record = UntouchedRecord();
    EXPECT_FALSE(ReadFileVersion(path, record)) << path;
    EXPECT_TRUE(IsUntouched(record)) << path;
  }
}

TEST(ReadFileVersion, ComparesHighPartsOfARealFileAsLargerThanLowOnes) {
  // A file on disk at 1.40000.32768.65535 is newer than 1.2 and than 1.39999.65535.65535:
  // neither would replace it.
  setupinfo::VersionRecord on_disk;
  ASSERT_TRUE(ReadFileVersion(FixturePath("version_high_parts.dll"), on_disk));
  // The first two texts lose on the minor part, 2 and 39999 against 40000. Taken as signed 16-bit,
  // 40000 would be -25536 and both would win. Checking both directions also rules out a tie.
  for (const char* text : {"1.2", "1.39999.65535.65535", "1.40000.32767.65535"}) {
    setupinfo::VersionRecord line;
    setupinfo::ParseVersionText(text, line);
    EXPECT_FALSE(setupinfo::IsStrictlyNewer(line, on_disk)) << text;
    EXPECT_TRUE(setupinfo::IsStrictlyNewer(on_disk, line)) << text;
  }
  setupinfo::VersionRecord newer;
  setupinfo::ParseVersionText("1.40001", newer);
  EXPECT_TRUE(setupinfo::IsStrictlyNewer(newer, on_disk));
}

TEST(ReadFileVersion, PassesTheSizeCallsHandleOnAndGivesFalseWhenTheInformationCannotBeRead) {
  DWORD handle_seen = 0;
  DWORD size_seen = 0;
  DWORD size_given = 0;
  // The capture copies the real function while the argument is being built, before the replacement
  // is in place; looked up inside the lambda, it could lead back to the lambda itself. The handle
  // becomes 77 because Windows sets it to 0, which could not be told from a handle that was never
  // passed on.
  Replaced<&WindowsServices::GetFileVersionInfoSizeA> size_call(
      [&, real = platform::Services().GetFileVersionInfoSizeA](LPCSTR file, LPDWORD handle) {
        size_given = real(file, handle);
        *handle = 77;
        return size_given;
      });
  Replaced<&WindowsServices::GetFileVersionInfoA> information_call(
      [&](LPCSTR, DWORD handle, DWORD size, LPVOID) {
        handle_seen = handle;
        size_seen = size;
        return FALSE;
      });
  setupinfo::VersionRecord record = UntouchedRecord();
  EXPECT_FALSE(ReadFileVersion(FixturePath("version_1_2_3_4.dll"), record));
  EXPECT_TRUE(IsUntouched(record));
  // Shows that the fixture was found, so the equality below is not merely 0 against 0.
  EXPECT_GT(size_given, 0u);
  EXPECT_EQ(size_seen, size_given);
  EXPECT_EQ(handle_seen, 77u);
}

TEST(ReadFileVersion, GivesFalseWhenTheRootBlockCannotBeHadOrIsShorterThanARecord) {
  struct QueryAnswer {
    BOOL result;
    bool has_block;
    UINT length;
  };
  std::array<unsigned char, sizeof(setupinfo::VersionRecord)> block{};
  // Each answer breaks one condition and keeps the others good: a failed call, a null block, a
  // length of 0, and a length one byte short of a record.
  for (const QueryAnswer& answer :
       {QueryAnswer{FALSE, true, sizeof(setupinfo::VersionRecord)},
        QueryAnswer{TRUE, false, sizeof(setupinfo::VersionRecord)}, QueryAnswer{TRUE, true, 0},
        QueryAnswer{TRUE, true, sizeof(setupinfo::VersionRecord) - 1}}) {
    Replaced<&WindowsServices::VerQueryValueA> query(
        [&](LPCVOID, LPCSTR, LPVOID* value, PUINT size) {
          *value = answer.has_block ? block.data() : nullptr;
          *size = answer.length;
          return answer.result;
        });
    setupinfo::VersionRecord record = UntouchedRecord();
    EXPECT_FALSE(ReadFileVersion(FixturePath("version_1_2_3_4.dll"), record)) << answer.length;
    EXPECT_TRUE(IsUntouched(record)) << answer.length;
  }
}

TEST(ReadFileVersion, CopiesNoMoreThanTheRecordThroughTheToolkitWhenTheBlockIsLonger) {
  // With 0x11 in every byte, each 16-bit part reads 0x1111 wherever it lies in the record.
  std::vector<unsigned char> block(200, 0x11);
  Replaced<&WindowsServices::VerQueryValueA> query(
      [&](LPCVOID, LPCSTR sub_block, LPVOID* value, PUINT size) {
        EXPECT_STREQ(sub_block, "\\");
        *value = block.data();
        *size = static_cast<UINT>(block.size());
        return TRUE;
      });
  std::vector<long> counts;
  Replaced<&SetupToolkit::lmemcpy> copy(
      [&, real = platform::Toolkit().lmemcpy](void* destination, const void* source, long count) {
        counts.push_back(count);
        real(destination, source, count);
      });
  // The guard bytes lie directly behind the record, so copying all 200 bytes would turn them from
  // 0xEE to 0x11.
  struct Guarded {
    setupinfo::VersionRecord record;
    std::array<unsigned char, 16> after;
  } guarded{};
  guarded.after.fill(0xEE);
  ASSERT_TRUE(ReadFileVersion(FixturePath("version_1_2_3_4.dll"), guarded.record));
  // One copy of exactly a record's size is expected; a count of 200 would mean the block's length
  // was used unchecked.
  EXPECT_EQ(counts, std::vector<long>{static_cast<long>(sizeof(setupinfo::VersionRecord))});
  EXPECT_EQ(PartsOf(guarded.record), (Parts{0x1111, 0x1111, 0x1111, 0x1111}));
  for (unsigned char byte : guarded.after) EXPECT_EQ(byte, 0xEE);
}

// The "Version=" line form, read by the remote flag.
class VersionLineFile : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = directory_ / name;
    WriteFileBytes(path, text);
    return path;
  }
  TempDirectory directory_;
};

TEST_F(VersionLineFile, TakesTheFirstVersionLineInAnyLetterCaseAndMovesTheThirdNumber) {
  const std::pair<const char*, Parts> files[] = {
      {"AppDescription=Server\r\n  Version=9.9.9\r\nversion=2.1.5\r\nVersion=3.0.0\r\n",
       {2, 1, 0, 5}},
      {"[Registration]\nVERSION=2.1.5.7\n", {2, 1, 0, 5}},
      {"Version=4.2", {4, 2, 0, 0}},
      {"AppVersion=8.0\r\nVersion=\r\n", {0, 0, 0, 0}},
  };
  for (const auto& [text, parts] : files) {
    std::string path = Write("server.vbr", text);
    setupinfo::VersionRecord record = UntouchedRecord();
    ASSERT_TRUE(ReadFileVersion(path, record, true)) << text;
    EXPECT_EQ(PartsOf(record), parts) << text;
    EXPECT_EQ(record.signature, UntouchedRecord().signature) << "only the parts are set";
  }
}

TEST_F(VersionLineFile, NoVersionLineOrNoFileGivesFalseWithTheNoVersionMark) {
  // The first text has only near misses, an indented key and a longer key ending in "Version". The
  // last path is the directory itself, which exists but cannot be read as a file.
  const std::string paths[] = {
      Write("none.vbr", "AppDescription=Server\r\n Version=1.2\r\nAppVersion=1.2\r\n"),
      Write("empty.vbr", ""),
      directory_ / "missing.vbr",
      directory_.path(),
  };
  for (const std::string& path : paths) {
    setupinfo::VersionRecord record = UntouchedRecord();
    EXPECT_FALSE(ReadVersionLine(path, record)) << path;
    EXPECT_TRUE(setupinfo::HasNoVersion(record)) << path;
    // The mark does not touch the minor part, so after a failure that field still holds whatever
    // the caller had there.
    EXPECT_EQ(record.minor, UntouchedRecord().minor) << path;
  }
}

TEST_F(VersionLineFile, TheRemoteFlagChoosesBetweenTheLineAndTheResource) {
  std::string text_file = Write("server.vbr", "Version=5.6.7\r\n");
  setupinfo::VersionRecord record = UntouchedRecord();
  EXPECT_FALSE(ReadFileVersion(text_file, record));
  EXPECT_TRUE(IsUntouched(record));
  EXPECT_TRUE(ReadFileVersion(text_file, record, true));
  EXPECT_EQ(PartsOf(record), (Parts{5, 6, 0, 7}));

  EXPECT_FALSE(ReadFileVersion(FixturePath("version_1_2_3_4.dll"), record, true));
  EXPECT_TRUE(setupinfo::HasNoVersion(record));
}

}  // namespace
}  // namespace fileinstall
