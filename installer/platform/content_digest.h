#pragma once
// A cryptographic digest of bytes (SHA-256), with no Windows dependency: what proves that a
// file is still the one the installer wrote (the placed install log, a backup copy, a
// registered component) before the removal program acts on it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Fed in pieces of any size, so that a large file need not be held whole.
class ContentDigest {
 public:
  ContentDigest();
  void Add(std::string_view bytes);
  // 64 lower-case hexadecimal digits. The digest is finished: add nothing after it.
  std::string Hex();

 private:
  void Compress(const unsigned char* block);

  std::array<std::uint32_t, 8> state_;
  std::array<unsigned char, 64> block_{};
  std::size_t block_used_ = 0;
  std::uint64_t total_bytes_ = 0;
};

std::string DigestOfBytes(std::string_view bytes);

}  // namespace platform
