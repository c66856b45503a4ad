#pragma once
// What making a product's disks comes to, decided from the description and the facts of its
// files before anything is written: the setup information file's text, the disk each file or
// piece goes onto, and the copies to make.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/setupinfo/file_line.h"
#include "installer/setupinfo/version_record.h"
#include "packager/description.h"

namespace packager {

// What the plan needs to know of a file of the product folder.
struct ProductFile {
  std::int64_t size = 0;
  setupinfo::LineDate date;                                  // of its last change, in UTC
  std::optional<setupinfo::VersionRecord> resource_version;  // its version resource's
  std::optional<setupinfo::VersionRecord> version_line;      // its "Version=" line's
};

// The file at that path of the product folder; nothing when there is none.
using ProductFiles = std::function<std::optional<ProductFile>(const std::string& path)>;

struct DiskSpace {
  std::optional<std::int64_t> disk_size;  // none: one disk holds whatever is put on it
  std::int32_t allocation_unit = 512;     // what a file takes is rounded up to whole units
};

// One copy onto a disk: bytes of a product file (all of it, or one piece), under a path of
// the disk, dated when a date is given.
struct DiskCopy {
  std::string source_path;
  int disk = 1;
  std::string path_on_disk;
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::optional<setupinfo::LineDate> date;
};

// The description's line that a key of SETUP.LST comes from.
struct KeyOrigin {
  std::string section;
  std::string key;
  int line_number = 0;
};

struct ProductPlan {
  std::string setup_list;  // the text of SETUP.LST, which goes onto disk 1
  std::vector<KeyOrigin> origins;
  std::vector<DiskCopy> copies;
  int disk_count = 1;
};

struct PlannedProduct {
  std::optional<ProductPlan> plan;
  std::vector<DescriptionError> errors;  // each naming the description's line (0: none)
};

// The description's line of the key; 0 when the plan made no such key.
int DescriptionLineOf(const ProductPlan& plan, const std::string& section, const std::string& key);

PlannedProduct PlanProduct(const Description& description, const ProductFiles& files,
                           const DiskSpace& space, const std::string& description_name);

}  // namespace packager
