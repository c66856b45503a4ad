#pragma once
// Reading the numbered file lines of a file section of the setup information file.

#include <string>

#include "installer/registry/registry_text.h"
#include "installer/session/session.h"
#include "installer/setupinfo/file_line.h"
#include "installer/setupinfo/setup_info.h"

namespace setupinfo {

// Reads file line n (key "File" + n) of the section into the record. False when the section
// has no such key: a walk over a section goes n = 1, 2, ... and ends there. A line that breaks
// a rule never comes back: the box "Invalid line in setup information file!" shows the file,
// the section and the line, and the installation ends with exit code 5. So does a split file
// whose last piece is missing (the section ends, or a line with a destination directory comes,
// while its pieces are being read), with a box that names the split file. A number too large
// for its field is a run-time failure (SetupError) for the caller's handler.
bool ReadFileLine(session::Session& session, SetupInfoState& setup_info,
                  registry::RegistryState& registry, const std::string& section, int n,
                  FileRecord& record);

// Shows "Invalid line in setup information file!" with the file, the section and the line (or
// value) that breaks a rule, and ends the installation with exit code 5.
[[noreturn]] void EndWithInvalidLine(session::Session& session, const SetupInfoState& setup_info,
                                     const std::string& section, const std::string& line);

}  // namespace setupinfo
