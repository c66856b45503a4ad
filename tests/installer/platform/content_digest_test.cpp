#include "installer/platform/content_digest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ContentDigestTest, GivesTheStandardDigests) {
  struct Case {
    std::string bytes;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits in the block, padding takes a second one.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(platform::DigestOfBytes(c.bytes), c.digest);
  }
}

// A file is fed in pieces of whatever size a read gives: every cut gives the digest of the whole.
TEST(ContentDigestTest, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 7);
  const std::string whole = platform::DigestOfBytes(bytes);
  for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 200u}) {
    SCOPED_TRACE(piece);
    platform::ContentDigest digest;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      digest.Add(std::string_view(bytes).substr(at, piece));
    EXPECT_EQ(digest.Hex(), whole);
  }
}

}  // namespace
