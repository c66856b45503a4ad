// mklst: makes a product's setup information file and setup disks from a description, and
// checks a setup information file as the installer will read it.

#include <cstdio>
#include <string>
#include <vector>

#include "packager/disk_folder.h"
#include "packager/packager_error.h"
#include "packager/setup_list_check.h"

namespace {

constexpr int kClean = 0;
constexpr int kFindings = 1;
constexpr int kUsageError = 2;

constexpr char kUsage[] =
    "usage: mklst --check SETUP.LST [SOURCE_DIR]\n"
    "  Checks the setup information file as the installer reads it; with SOURCE_DIR, also the\n"
    "  source files on its disks (SOURCE_DIR/disk1, disk2, ..., or SOURCE_DIR itself for a\n"
    "  disk that has no folder of its own). Exit code 0 when nothing is found, 1 otherwise.\n";

// Disk N's files are in the folder diskN of the source directory, or in the source directory
// itself (a CD or a fixed disk holds every disk's files in one folder).
packager::SourceLookup SourcesIn(const std::string& source_directory) {
  return
      [source_directory](int disk, const std::string& name) -> std::optional<packager::SourceFile> {
        std::string folder = source_directory + "/disk" + std::to_string(disk);
        if (!packager::IsFolder(folder)) folder = source_directory;
        std::optional<std::string> path = packager::FindInFolder(folder, name);
        if (!path) return std::nullopt;
        std::optional<packager::FileFacts> facts = packager::FactsOfFile(*path);
        if (!facts) return std::nullopt;
        return packager::SourceFile{facts->size, facts->date};
      };
}

int Check(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.size() > 2) {
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  std::optional<std::string> text = packager::ReadWholeFile(arguments[0]);
  if (!text) {
    std::fprintf(stderr, "mklst: cannot read %s\n", arguments[0].c_str());
    return kUsageError;
  }
  if (arguments.size() == 2 && !packager::IsFolder(arguments[1])) {
    std::fprintf(stderr, "mklst: %s is not a folder\n", arguments[1].c_str());
    return kUsageError;
  }
  std::vector<packager::Finding> findings = packager::CheckSetupList(
      *text, arguments.size() == 2 ? SourcesIn(arguments[1]) : packager::SourceLookup());
  for (const packager::Finding& finding : findings)
    std::printf("%s: %s\n", arguments[0].c_str(), packager::FindingText(finding).c_str());
  if (findings.empty()) return kClean;
  std::fprintf(stderr, "mklst: %zu finding%s in %s\n", findings.size(),
               findings.size() == 1 ? "" : "s", arguments[0].c_str());
  return kFindings;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    if (!arguments.empty() && arguments[0] == "--check")
      return Check(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    std::fputs(kUsage, stderr);
    return kUsageError;
  } catch (const packager::PackagerError& error) {
    std::fprintf(stderr, "mklst: %s\n", error.what());
    return kUsageError;
  }
}
