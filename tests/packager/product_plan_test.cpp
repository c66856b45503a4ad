/*
 * Lays out small products with PlanProduct and checks the disk copies, the setup list text and the
 * refusals. Descriptions are parsed from literal text, and a function from path to size and date
 * plays the product folder, so no real file is opened. The finished copies can be turned back into
 * a source lookup, which lets CheckSetupList compare the written list with the disks it describes.
 */
#include "packager/product_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "packager/setup_list_check.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Uses EXPECT because ASSERT cannot return from a function with a result. The empty description
// keeps a failed parse from dereferencing an empty optional.
packager::Description DescriptionOf(const char* text) {
  packager::ParsedDescription parsed = packager::ParseDescription(text);
  EXPECT_TRUE(parsed.description);
  return parsed.description ? *parsed.description : packager::Description{};
}

// The product folder of these tests: file name -> size, all dated 5 May 1997.
packager::ProductFiles FilesOf(std::map<std::string, std::int64_t> sizes) {
  // The map is captured by copy because the returned function outlives the parameter. An unknown
  // path gives nullopt, which is how a test makes a file missing.
  return [sizes](const std::string& path) -> std::optional<packager::ProductFile> {
    auto found = sizes.find(path);
    if (found == sizes.end()) return std::nullopt;
    return packager::ProductFile{found->second, {1997, 5, 5}, std::nullopt, std::nullopt};
  };
}

// The disks as the copies fill them, looked up as the check looks up a source directory.
packager::SourceLookup DisksOf(const packager::ProductPlan& plan) {
  // Keyed by disk and name together, since the same name may stand on two disks with different
  // contents.
  std::map<std::pair<int, std::string>, packager::SourceFile> disks;
  for (const packager::DiskCopy& copy : plan.copies)
    disks[{copy.disk, copy.path_on_disk}] = {copy.length,
                                             copy.date.value_or(setupinfo::LineDate{})};
  // Captures the map by copy, as the local one is gone once this function returns.
  return [disks](int disk, const std::string& name) -> std::optional<packager::SourceFile> {
    auto found = disks.find({disk, name});
    if (found == disks.end()) return std::nullopt;
    return found->second;
  };
}

// A.DLL is listed in two sections to show that it is copied once. C.TXT brings its own date, which
// must appear in the list as written, 1/2/97, instead of the folder's 5/5/1997.
constexpr char kProduct[] =
    "[Setup]\nTitle=Product\n"
    "[Disk1]\nCarry=setup.exe\n"
    "[Files]\n"
    "File=A.DLL,,$(AppPath)\n"
    "File=BIG.DAT,,$(AppPath)\n"
    "File=C.TXT,,$(AppPath),,,1/2/97\n"
    "[Full]\n"
    "File=A.DLL,,$(AppPath)\n";

// A file too large for the room left is split over the disk being filled and the next ones,
// each disk holds no more than its size in whole allocation units, and what comes out passes
// the installer's rules and the check against the disks.
TEST(ProductPlan, SplitsWhatDoesNotFitAndFillsTheDisksInOrder) {
  packager::DiskSpace space{10240, 512};
  packager::PlannedProduct planned = packager::PlanProduct(
      DescriptionOf(kProduct),
      FilesOf({{"setup.exe", 3000}, {"A.DLL", 2000}, {"BIG.DAT", 15000}, {"C.TXT", 100}}), space,
      "product.mklst");
  ASSERT_TRUE(planned.plan) << planned.errors.front().message;
  const packager::ProductPlan& plan = *planned.plan;
  EXPECT_EQ(plan.disk_count, 3);
  // The setup list itself takes room on disk 1, so the count starts with its size in whole units.
  std::map<int, std::int64_t> taken{{1, ((plan.setup_list.size() + 511) / 512) * 512}};
  std::int64_t big = 0;
  for (const packager::DiskCopy& copy : plan.copies) {
    // Rounds up to whole 512-byte units: 3000 bytes become (3000 + 511) / 512 = 6 units, or 3072
    // bytes.
    taken[copy.disk] += (copy.length + 511) / 512 * 512;
    if (copy.source_path == "BIG.DAT") {
      // Each piece must start where the last one ended. Together with the total of 15000 below,
      // this rules out gaps and overlaps.
      EXPECT_EQ(copy.offset, big);
      big += copy.length;
    }
  }
  EXPECT_EQ(big, 15000);
  for (const auto& [disk, bytes] : taken) EXPECT_LE(bytes, 10240) << "disk " << disk;
  EXPECT_THAT(packager::CheckSetupList(plan.setup_list, DisksOf(plan)), ElementsAre());
  // Each piece but the last has a 1 in its second field. The destination, date and full size of
  // 15000 stand on the first piece's line alone.
  EXPECT_THAT(plan.setup_list, HasSubstr("File2=1,1,BIG.1,BIG.DAT,$(AppPath),,,5/5/1997,15000\r\n"
                                         "File3=2,1,BIG.2,BIG.DAT\r\nFile4=3,,BIG.3,BIG.DAT\r\n"
                                         "File5=3,,C.TXT,C.TXT,$(AppPath),,,1/2/97,100\r\n"));
  // A file listed again is on the disks once, and its line says where.
  EXPECT_THAT(plan.setup_list,
              HasSubstr("[Full]\r\nFile1=1,,A.DLL,A.DLL,$(AppPath),,,5/5/1997,2000"));
}

TEST(ProductPlan, NamedDisksTakeNearlyEqualPiecesAndVersionsComeFromTheFiles) {
  packager::ProductFiles files = [](const std::string& path) {
    packager::ProductFile file{10, {1997, 3, 14}, std::nullopt, std::nullopt};
    setupinfo::VersionRecord version;
    // The parts left unset read as zero, so the list shows 2.0.0.5.
    version.major = 2;
    version.fourth = 5;
    if (path == "R.VBR") file.version_line = version;
    if (path == "P.EXE") file.resource_version = version;
    return std::optional(file);
  };
  // With no disk size given, files that name no disk all go on disk 1.
  packager::PlannedProduct planned = packager::PlanProduct(
      DescriptionOf("[Setup]\nTitle=T\n[Files]\nFile=D.DAT,,$(AppPath),,,,1 2 3\n"
                    "File=R.VBR,,$(AppPath),$(REMOTE)\nRemote=,ncacn_np,1\n"
                    "File=P.EXE,,$(AppPath)\nFile=Q.EXE,,$(AppPath),,,,,none\n"),
      files, {}, "d");
  ASSERT_TRUE(planned.plan);
  EXPECT_THAT(planned.plan->setup_list,
              HasSubstr("File1=1,1,D.1,D.DAT,$(AppPath),,,3/14/1997,10\r\nFile2=2,1,D.2,D.DAT\r\n"
                        "File3=3,,D.3,D.DAT\r\n"
                        "File4=1,,R.VBR,R.VBR,$(AppPath),$(REMOTE),,3/14/1997,10,2.0.0.5\r\n"
                        "Remote4=,ncacn_np,1\r\n"
                        "File5=1,,P.EXE,P.EXE,$(AppPath),,,3/14/1997,10,2.0.0.5\r\n"
                        "File6=1,,Q.EXE,Q.EXE,$(AppPath),,,3/14/1997,10\r\n"));
  std::vector<std::int64_t> pieces;
  for (const packager::DiskCopy& copy : planned.plan->copies)
    if (copy.source_path == "D.DAT") pieces.push_back(copy.length);
  // Ten bytes over three disks give 10 / 3 = 3 each, and the byte left over goes to the last
  // piece.
  EXPECT_THAT(pieces, ElementsAre(3, 3, 4));
}

TEST(ProductPlan, RefusesWhatCannotBeLaidOut) {
  struct Case {
    const char* files;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"File=GONE.DLL,,$(AppPath)\n", 4, "no file GONE.DLL"},
      {"File=A.DLL,,$(AppPath),,,,2\nFile=BIG.DAT,,$(AppPath),,,,2\n", 5, "does not fit on disk 2"},
      {"File=A.DLL,,$(AppPath),,,1/1/97\nFile=A.DLL,,Sub\\,,,1/2/97\n", 5, "the date differs"},
      {"File=A.DLL,,$(AppPath)\nFile=sub/A.DLL,,$(AppPath)\n", 0, "would both be A.DLL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    std::string text = std::string("[Setup]\nTitle=T\n[Files]\n") + c.files;
    packager::PlannedProduct planned = packager::PlanProduct(
        DescriptionOf(text.c_str()),
        FilesOf({{"A.DLL", 6000}, {"sub/A.DLL", 1}, {"BIG.DAT", 15000}}), {10240, 512}, "d");
    EXPECT_FALSE(planned.plan);
    ASSERT_FALSE(planned.errors.empty());
    EXPECT_EQ(planned.errors[0].line_number, c.line);
    EXPECT_THAT(planned.errors[0].message, HasSubstr(c.message));
  }
}

}  // namespace
