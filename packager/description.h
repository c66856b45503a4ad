#pragma once
// The packager's description of a product: which file goes into which section and where,
// how it is registered, the remote-server keys, the [Setup] keys, and the files disk 1
// carries besides. docs/packaging.md (section 12) documents it with the demo as the example.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace packager {

// One File= entry of a file section.
struct FileEntry {
  int line_number = 0;
  std::string source_path;       // in the product folder, "/" between names
  std::string destination_name;  // empty: the source's own name
  std::string directory;
  std::string register_text;
  bool shared = false;
  std::string date;  // as the line will carry it; empty: the file's own
  // Empty: laid out by the disk size; one disk: the whole file there; several: the file cut
  // into nearly equal pieces, one on each, in this order.
  std::vector<int> disks;
  bool without_version = false;  // the line leaves the version to the installer to read
  std::string remote;            // the value of the line's Remote key
  int remote_line_number = 0;
};

struct FileSection {
  std::string name;
  std::vector<FileEntry> files;
};

struct SetupKey {
  std::string name;
  std::string value;
  int line_number = 0;
};

// A file disk 1 carries besides those of the lines, under its path in the product folder.
struct CarriedFile {
  std::string path;  // "/" between names
  int line_number = 0;
};

struct Description {
  std::vector<SetupKey> setup_keys;   // in their order
  std::vector<FileSection> sections;  // in the order the installer reads them
  std::vector<CarriedFile> disk1_files;
};

struct DescriptionError {
  int line_number = 0;
  std::string message;
};

// The description in the text, or every error in it (each naming its line).
struct ParsedDescription {
  std::optional<Description> description;
  std::vector<DescriptionError> errors;
};
ParsedDescription ParseDescription(std::string_view text);

}  // namespace packager
