#pragma once
// A small PE image made byte by byte for the version reader's tests: headers, one section
// holding a resource directory with one resource of the type given (16, a version resource,
// unless told otherwise) whose data is a version block with the four parts given.

#include <cstdint>
#include <string>

namespace testing_pe {

inline constexpr std::size_t kSectionOffset = 0x200;
inline constexpr std::uint32_t kSectionAddress = 0x1000;
// Where the version block's value (the fixed file info) lies in the image.
inline constexpr std::size_t kDataOffset = kSectionOffset + 0x60;
inline constexpr std::size_t kFixedInfoOffset = kDataOffset + 40;

inline void Put(std::string& image, std::size_t at, std::uint32_t value, int width) {
  if (image.size() < at + width) image.resize(at + width, '\0');
  for (int i = 0; i < width; ++i) image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline std::string ImageWithVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t third,
                                    std::uint16_t fourth, std::uint32_t resource_type = 16) {
  std::string image(kSectionOffset, '\0');
  Put(image, 0, 0x5A4D, 2);       // MZ
  Put(image, 0x3C, 0x80, 4);      // the PE header's offset
  Put(image, 0x80, 0x4550, 4);    // PE\0\0
  Put(image, 0x84 + 2, 1, 2);     // one section
  Put(image, 0x84 + 16, 224, 2);  // the size of a PE32 optional header
  std::size_t optional = 0x84 + 20;
  Put(image, optional, 0x10B, 2);                      // PE32
  Put(image, optional + 92, 16, 4);                    // data directories
  Put(image, optional + 96 + 16, kSectionAddress, 4);  // resources
  Put(image, optional + 96 + 20, 0x100, 4);
  std::size_t section = optional + 224;
  Put(image, section + 8, 0x100, 4);             // virtual size
  Put(image, section + 12, kSectionAddress, 4);  // address
  Put(image, section + 16, 0x100, 4);            // raw size
  Put(image, section + 20, kSectionOffset, 4);   // raw offset
  // Three directory levels (type, name, language), one entry each, then the data entry.
  std::size_t r = kSectionOffset;
  Put(image, r + 14, 1, 2);
  Put(image, r + 16, resource_type, 4);
  Put(image, r + 20, 0x80000000 | 0x18, 4);
  Put(image, r + 0x18 + 14, 1, 2);
  Put(image, r + 0x18 + 16, 1, 4);
  Put(image, r + 0x18 + 20, 0x80000000 | 0x30, 4);
  Put(image, r + 0x30 + 14, 1, 2);
  Put(image, r + 0x30 + 16, 0x409, 4);
  Put(image, r + 0x30 + 20, 0x48, 4);
  Put(image, r + 0x48, kSectionAddress + 0x60, 4);  // the data's address
  Put(image, r + 0x48 + 4, 40 + 52, 4);             // and size
  // The version block: length, value length, type, "VS_VERSION_INFO", padding, the value.
  std::size_t d = kDataOffset;
  Put(image, d, 40 + 52, 2);
  Put(image, d + 2, 52, 2);
  const char key[] = "VS_VERSION_INFO";
  for (std::size_t i = 0; i < sizeof key; ++i) Put(image, d + 6 + 2 * i, key[i], 2);
  std::size_t value = kFixedInfoOffset;
  Put(image, value, 0xFEEF04BD, 4);
  Put(image, value + 4, 0x10000, 4);
  Put(image, value + 8, (std::uint32_t{major} << 16) | minor, 4);
  Put(image, value + 12, (std::uint32_t{third} << 16) | fourth, 4);
  image.resize(kSectionOffset + 0x100, '\0');
  return image;
}

}  // namespace testing_pe
