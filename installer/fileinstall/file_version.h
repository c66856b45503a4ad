#pragma once
// Reading the version of a file on disk: from its version resource, or, for the registration
// files of remote servers, from their "Version=" line.

#include <optional>
#include <string>

#include "installer/setupinfo/version_record.h"

namespace fileinstall {

// Fills the record with the file's version and gives true when one was found. Without the
// remote flag the whole fixed file-information block of the version resource is copied in;
// a file without a version resource, or one that cannot be read, gives false and leaves the
// record as it was. With the remote flag the version comes from ReadVersionLine.
bool ReadFileVersion(const std::string& path, setupinfo::VersionRecord& record,
                     bool remote = false);

// The file's version as ReadFileVersion reads it; nothing when it has none.
std::optional<setupinfo::VersionRecord> VersionOfFile(const std::string& path, bool remote = false);

// Marks the record as having no version, then sets its four parts from the first line of the
// text file that begins with "Version=" (letter case ignored) and gives true. A file without
// such a line, or one that cannot be opened or read, gives false with the mark left in place.
bool ReadVersionLine(const std::string& path, setupinfo::VersionRecord& record);

}  // namespace fileinstall
