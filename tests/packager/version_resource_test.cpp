#include "packager/version_resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/packager/pe_image.h"

namespace {

using packager::FixedFileInfoOf;

TEST(VersionResource, ReadsTheFixedFileInfoOfAnImage) {
  std::string image = testing_pe::ImageWithVersion(4, 0, 0, 600);
  std::optional<setupinfo::VersionRecord> version = FixedFileInfoOf(image);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 4);
  EXPECT_EQ(version->minor, 0);
  EXPECT_EQ(version->third, 0);
  EXPECT_EQ(version->fourth, 600);
  EXPECT_EQ(version->signature, 0xFEEF04BDu);
}

// A file that is not an image, or an image cut anywhere before the block ends, has no version
// rather than a wrong one or a read past its end (the sanitizers watch).
TEST(VersionResource, NoVersionForOtherFilesAndCutImages) {
  EXPECT_FALSE(FixedFileInfoOf(""));
  EXPECT_FALSE(FixedFileInfoOf("Version=1.0.0\r\n"));
  std::string image = testing_pe::ImageWithVersion(1, 2, 3, 4);
  for (std::size_t length = 0; length < testing_pe::kFixedInfoOffset + 52; length += 7)
    EXPECT_FALSE(FixedFileInfoOf(image.substr(0, length))) << length;
  std::string unsigned_block = image;
  unsigned_block[testing_pe::kFixedInfoOffset] ^= 1;
  EXPECT_FALSE(FixedFileInfoOf(unsigned_block));
  EXPECT_FALSE(FixedFileInfoOf(testing_pe::ImageWithVersion(1, 2, 3, 4, /*resource_type=*/3)));
}

}  // namespace
