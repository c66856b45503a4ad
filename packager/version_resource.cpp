#include "packager/version_resource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace packager {
namespace {

constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kVersionResourceType = 16;
constexpr std::size_t kResourceDirectoryIndex = 2;
// A resource directory nests type, name and language: three levels, never more.
constexpr int kResourceLevels = 3;

// Little-endian reads that fail, rather than read past the end, on a short image.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  std::optional<std::uint32_t> U32(std::size_t at) const { return Read(at, 4); }
  std::optional<std::uint32_t> U16(std::size_t at) const { return Read(at, 2); }
  std::string_view Slice(std::size_t at, std::size_t length) const {
    if (at > bytes_.size() || length > bytes_.size() - at) return {};
    return bytes_.substr(at, length);
  }

 private:
  std::optional<std::uint32_t> Read(std::size_t at, std::size_t width) const {
    if (at > bytes_.size() || width > bytes_.size() - at) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at + i])) << (8 * i);
    return value;
  }
  std::string_view bytes_;
};

struct Section {
  std::uint32_t address = 0;
  std::uint32_t size = 0;
  std::uint32_t file_offset = 0;
};

// Where the image's resource data and its sections lie.
struct ImageLayout {
  std::uint32_t resource_address = 0;
  std::size_t section_table = 0;
  std::uint32_t section_count = 0;
};

std::optional<ImageLayout> LayoutOf(const Bytes& image) {
  if (image.U16(0) != 0x5A4D) return std::nullopt;  // "MZ"
  std::optional<std::uint32_t> header = image.U32(0x3C);
  if (!header || image.U32(*header) != 0x00004550) return std::nullopt;  // "PE\0\0"
  std::size_t file_header = *header + 4;
  std::optional<std::uint32_t> sections = image.U16(file_header + 2);
  std::optional<std::uint32_t> optional_size = image.U16(file_header + 16);
  std::size_t optional_header = file_header + 20;
  std::optional<std::uint32_t> magic = image.U16(optional_header);
  if (!sections || !optional_size || !magic) return std::nullopt;
  // PE32 and PE32+ differ in where the data directories begin.
  std::size_t directories = optional_header + (*magic == 0x20B ? 112 : 96);
  std::optional<std::uint32_t> count = image.U32(directories - 4);
  if (!count || *count <= kResourceDirectoryIndex) return std::nullopt;
  std::optional<std::uint32_t> address = image.U32(directories + 8 * kResourceDirectoryIndex);
  if (!address || *address == 0) return std::nullopt;
  return ImageLayout{*address, optional_header + *optional_size, *sections};
}

// The file offset of the address, through the section that holds it.
std::optional<std::size_t> OffsetOf(const Bytes& image, const ImageLayout& layout,
                                    std::uint32_t address) {
  for (std::uint32_t i = 0; i < layout.section_count; ++i) {
    std::size_t entry = layout.section_table + 40 * static_cast<std::size_t>(i);
    std::optional<std::uint32_t> virtual_size = image.U32(entry + 8);
    std::optional<std::uint32_t> start = image.U32(entry + 12);
    std::optional<std::uint32_t> raw_size = image.U32(entry + 16);
    std::optional<std::uint32_t> raw_offset = image.U32(entry + 20);
    if (!virtual_size || !start || !raw_size || !raw_offset) return std::nullopt;
    std::uint32_t extent = std::max(*virtual_size, *raw_size);
    if (address >= *start && address - *start < extent)
      return static_cast<std::size_t>(*raw_offset) + (address - *start);
  }
  return std::nullopt;
}

// The offset (from the resource section's start) of the entry the directory at that offset
// holds for the id, or of its first entry when any id will do.
std::optional<std::uint32_t> EntryOf(const Bytes& image, std::size_t resources,
                                     std::uint32_t directory, std::optional<std::uint32_t> id) {
  std::optional<std::uint32_t> named = image.U16(resources + directory + 12);
  std::optional<std::uint32_t> numbered = image.U16(resources + directory + 14);
  if (!named || !numbered) return std::nullopt;
  std::uint32_t entries = *named + *numbered;
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::size_t entry = resources + directory + 16 + 8 * static_cast<std::size_t>(i);
    std::optional<std::uint32_t> name = image.U32(entry);
    std::optional<std::uint32_t> target = image.U32(entry + 4);
    if (!name || !target) return std::nullopt;
    if (!id || *name == *id) return *target;
  }
  return std::nullopt;
}

}  // namespace

std::optional<setupinfo::VersionRecord> FixedFileInfoOf(std::string_view bytes) {
  Bytes image(bytes);
  std::optional<ImageLayout> layout = LayoutOf(image);
  if (!layout) return std::nullopt;
  std::optional<std::size_t> resources = OffsetOf(image, *layout, layout->resource_address);
  if (!resources) return std::nullopt;
  constexpr std::uint32_t kSubdirectory = 0x80000000;
  std::optional<std::uint32_t> entry = 0;
  for (int level = 0; level < kResourceLevels; ++level) {
    std::optional<std::uint32_t> id;
    if (level == 0) id = kVersionResourceType;
    entry = EntryOf(image, *resources, *entry, id);
    if (!entry || ((*entry & kSubdirectory) != 0) != (level < kResourceLevels - 1))
      return std::nullopt;
    *entry &= ~kSubdirectory;
  }
  std::optional<std::uint32_t> data_address = image.U32(*resources + *entry);
  std::optional<std::uint32_t> data_size = image.U32(*resources + *entry + 4);
  if (!data_address || !data_size) return std::nullopt;
  std::optional<std::size_t> data = OffsetOf(image, *layout, *data_address);
  if (!data) return std::nullopt;
  Bytes block(image.Slice(*data, *data_size));
  // VS_VERSIONINFO: length, value length, type, the key "VS_VERSION_INFO" in UTF-16 with its
  // NUL, then the value, the block, on the next 32-bit boundary.
  constexpr std::size_t kKeyEnd = 6 + 2 * 16;
  constexpr std::size_t kValueStart = (kKeyEnd + 3) & ~std::size_t{3};
  std::optional<std::uint32_t> value_length = block.U16(2);
  if (!value_length || *value_length < sizeof(setupinfo::VersionRecord)) return std::nullopt;
  std::string_view value = block.Slice(kValueStart, sizeof(setupinfo::VersionRecord));
  if (value.size() != sizeof(setupinfo::VersionRecord) ||
      Bytes(value).U32(0) != kFixedInfoSignature)
    return std::nullopt;
  setupinfo::VersionRecord record;
  std::memcpy(&record, value.data(), sizeof record);
  return record;
}

}  // namespace packager
