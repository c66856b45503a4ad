#pragma once
// The files and folders the packager reads and writes, natively and on Windows alike. Paths
// use "/" between names, which both take.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packager/setup_list_check.h"

namespace packager {

// A file's size and the day of its last change, in UTC: what the check asks of a source file.
using FileFacts = SourceFile;

// The file's size and date; nothing when there is no such file (or it is a folder).
std::optional<FileFacts> FactsOfFile(const std::string& path);
bool IsFolder(const std::string& path);
// True when the path is a folder with anything in it.
bool HasEntries(const std::string& folder);

// The path of the entry of the folder with that name, letter case ignored as the installer's
// system ignores it; nothing when the folder has none.
std::optional<std::string> FindInFolder(const std::string& folder, const std::string& name);

// The whole file; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// These throw PackagerError naming the path when they fail.
void WriteWholeFile(const std::string& path, const std::string& bytes);
// Dates the file at noon UTC of the day, so that it is that day in every time zone a person
// is likely to install in.
void SetFileDate(const std::string& path, const setupinfo::LineDate& date);
// Makes the folder and those above it that are missing.
void MakeFolders(const std::string& path);

}  // namespace packager
