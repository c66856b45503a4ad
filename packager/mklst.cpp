// mklst: makes a product's setup information file and setup disks from a description, and
// checks a setup information file as the installer will read it.

#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "installer/platform/profile_index.h"
#include "packager/description.h"
#include "packager/disk_folder.h"
#include "packager/packager_error.h"
#include "packager/product_plan.h"
#include "packager/setup_list_check.h"
#include "packager/version_resource.h"

namespace {

constexpr int kClean = 0;
constexpr int kFindings = 1;
// Covers more than a wrong command line: unreadable files, a refused description and a failure
// while writing also end with this code.
constexpr int kUsageError = 2;

constexpr char kUsage[] =
    "usage: mklst [--disk-size BYTES] [--allocation-unit BYTES] [--one-folder]\n"
    "             DESCRIPTION PRODUCT_DIR OUT_DIR\n"
    "  Makes SETUP.LST and the disk folders OUT_DIR/disk1, disk2, ... (with --one-folder: every\n"
    "  disk's files in OUT_DIR itself) from the description and the files of PRODUCT_DIR. Each\n"
    "  disk holds at most BYTES, every file rounded up to whole allocation units (512 bytes\n"
    "  unless given); without a disk size, files the description gives no disk go onto disk 1.\n"
    "  The disk folders must be empty or missing. Nothing is written when the description is\n"
    "  malformed.\n"
    "       mklst --check SETUP.LST [SOURCE_DIR]\n"
    "  Checks the setup information file as the installer reads it; with SOURCE_DIR, also the\n"
    "  source files on its disks (SOURCE_DIR/disk1, disk2, ..., or SOURCE_DIR itself for a\n"
    "  disk that has no folder of its own). Exit code 0 when nothing is found, 1 otherwise.\n";

// Disk N's files are in the folder diskN of the source directory, or in the source directory
// itself (a CD or a fixed disk holds every disk's files in one folder).
packager::SourceLookup SourcesIn(const std::string& source_directory) {
  // The folder name is captured by copy, because the lookup is called after this function has
  // returned.
  return
      [source_directory](int disk, const std::string& name) -> std::optional<packager::SourceFile> {
        std::string folder = source_directory + "/disk" + std::to_string(disk);
        // Decided anew for each lookup, so one source directory may mix both layouts: with
        // "src/disk1" present and "src/disk2" missing, files of disk 2 are sought in "src".
        if (!packager::IsFolder(folder)) folder = source_directory;
        std::optional<std::string> path = packager::FindInFolder(folder, name);
        if (!path) return std::nullopt;
        return packager::FactsOfFile(*path);
      };
}

// Takes the arguments after --check, and is also called by Make on the disks it has just written.
// Findings go to standard output and their count to standard error, so the list can be redirected
// alone.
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
  // Without a source directory a default lookup is passed, and only the text is checked.
  std::vector<packager::Finding> findings = packager::CheckSetupList(
      *text, arguments.size() == 2 ? SourcesIn(arguments[1]) : packager::SourceLookup());
  for (const packager::Finding& finding : findings)
    std::printf("%s: %s\n", arguments[0].c_str(), packager::FindingText(finding).c_str());
  if (findings.empty()) return kClean;
  std::fprintf(stderr, "mklst: %zu finding%s in %s\n", findings.size(),
               findings.size() == 1 ? "" : "s", arguments[0].c_str());
  return kFindings;
}

struct MakeOptions {
  packager::DiskSpace space;
  bool one_folder = false;
  std::vector<std::string> paths;  // description, product folder, output folder
};

// The whole text must be a decimal number of at least 1: "1000" is taken, while "1k", "0", "-5"
// and empty text give nothing.
std::optional<std::int64_t> ByteCount(const std::string& text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

// Options may stand before, between or after the paths, and a repeated size option takes its last
// value. Nothing is returned for any mistake, which the caller answers with the usage text.
std::optional<MakeOptions> MakeOptionsOf(const std::vector<std::string>& arguments) {
  MakeOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    bool sized = argument == "--disk-size" || argument == "--allocation-unit";
    if (sized) {
      // The increment consumes the value, so the loop does not take it for a path. An option at
      // the very end has no value and is refused.
      std::optional<std::int64_t> bytes =
          i + 1 < arguments.size() ? ByteCount(arguments[++i]) : std::nullopt;
      if (!bytes) return std::nullopt;
      if (argument == "--disk-size")
        options.space.disk_size = *bytes;
      else if (*bytes <= INT16_MAX)
        options.space.allocation_unit = static_cast<std::int32_t>(*bytes);
      else
        return std::nullopt;
    } else if (argument == "--one-folder") {
      options.one_folder = true;
    } else if (argument.compare(0, 2, "--") == 0) {
      // A mistyped option is refused here instead of counting as one of the three paths. A path
      // that really begins with two dashes has to be given as "./--name".
      return std::nullopt;
    } else {
      options.paths.push_back(argument);
    }
  }
  if (options.paths.size() != 3) return std::nullopt;
  // Every file takes up whole units, so a disk of 256 bytes with units of 512 could not hold even
  // a file of one byte.
  if (options.space.disk_size && *options.space.disk_size < options.space.allocation_unit)
    return std::nullopt;
  return options;
}

// The version a registration file names in its first "Version=" line, as the installer reads it.
std::optional<setupinfo::VersionRecord> VersionLineOf(const std::string& bytes) {
  std::optional<setupinfo::VersionRecord> version;
  platform::ForEachTextLine(bytes, [&](int, std::string_view line) {
    // The line walk has no way to stop early, so the lines after the first match are passed over
    // here; without this the last "Version=" line would win.
    if (version) return;
    if (std::optional<std::string> value = setupinfo::VersionLineValue(std::string(line))) {
      version.emplace();
      setupinfo::ParseVersionLineValue(*value, *version);
    }
  });
  return version;
}

// The product folder's files, each read once.
class ProductFolder {
 public:
  explicit ProductFolder(std::string folder) : folder_(std::move(folder)) {}

  // Size and date are asked of the system on each call, while the version details come from the
  // kept bytes. Nothing is returned when either part cannot be had.
  std::optional<packager::ProductFile> FileAt(const std::string& path) {
    std::optional<packager::FileFacts> facts = packager::FactsOfFile(folder_ + "/" + path);
    const std::string* bytes = BytesOf(path);
    if (!facts || !bytes) return std::nullopt;
    return packager::ProductFile{facts->size, facts->date, packager::FixedFileInfoOf(*bytes),
                                 VersionLineOf(*bytes)};
  }

  // The pointer stays valid as long as this object lives, since a std::map does not move its
  // elements when others are added and nothing is removed. A failed read gives null and is not
  // remembered, so a later call tries again.
  const std::string* BytesOf(const std::string& path) {
    auto known = bytes_.find(path);
    if (known == bytes_.end()) {
      std::optional<std::string> bytes = packager::ReadWholeFile(folder_ + "/" + path);
      if (!bytes) return nullptr;
      known = bytes_.emplace(path, std::move(*bytes)).first;
    }
    return &known->second;
  }

 private:
  std::string folder_;
  // Holds the full content of each file read, under the path as spelled, so memory use grows with
  // the size of the product.
  std::map<std::string, std::string> bytes_;
};

// Ends by saying that nothing was written, so it may be called only before Make begins to write.
void PrintErrors(const std::string& file, const std::vector<packager::DescriptionError>& errors) {
  for (const packager::DescriptionError& error : errors)
    if (error.line_number > 0)
      std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), error.line_number, error.message.c_str());
    else
      std::fprintf(stderr, "%s: %s\n", file.c_str(), error.message.c_str());
  std::fprintf(stderr, "mklst: nothing was written\n");
}

// Parses, plans and checks the result in memory, then looks at the output folders, and only after
// that writes. Keep this order: the refusals before the try block promise that the output is
// untouched.
int Make(const std::vector<std::string>& arguments) {
  std::optional<MakeOptions> options = MakeOptionsOf(arguments);
  if (!options) {
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  const std::string& description_path = options->paths[0];
  const std::string& out = options->paths[2];
  std::optional<std::string> text = packager::ReadWholeFile(description_path);
  if (!text) throw packager::PackagerError("cannot read " + description_path);
  if (!packager::IsFolder(options->paths[1]))
    throw packager::PackagerError(options->paths[1] + " is not a folder");

  packager::ParsedDescription parsed = packager::ParseDescription(*text);
  if (!parsed.description) {
    PrintErrors(description_path, parsed.errors);
    return kUsageError;
  }
  ProductFolder product(options->paths[1]);
  // Takes the name after the last separator: "demo/app.txt" gives "app.txt". Without a separator
  // npos + 1 wraps to 0 and the whole path is kept.
  std::string description_name = description_path.substr(description_path.find_last_of("/\\") + 1);
  packager::PlannedProduct planned = packager::PlanProduct(
      *parsed.description, [&](const std::string& path) { return product.FileAt(path); },
      options->space, description_name);
  if (!planned.plan) {
    PrintErrors(description_path, planned.errors);
    return kUsageError;
  }
  const packager::ProductPlan& plan = *planned.plan;
  // The installer's own rules have the last word on what the description made.
  std::vector<packager::Finding> findings = packager::CheckSetupList(plan.setup_list);
  if (!findings.empty()) {
    // The findings speak of sections and keys in the made file, so each is traced back to the
    // description line that caused it, the text the user can change.
    std::vector<packager::DescriptionError> errors;
    for (const packager::Finding& finding : findings)
      errors.push_back({packager::DescriptionLineOf(plan, finding.section, finding.key),
                        "makes a line the installer refuses: " + finding.reason});
    PrintErrors(description_path, errors);
    return kUsageError;
  }

  auto folder_of = [&](int disk) {
    return options->one_folder ? out : out + "/disk" + std::to_string(disk);
  };
  // All the disks are looked at before the first folder is made, so a full disk 3 cannot leave
  // disks 1 and 2 written.
  for (int disk = 1; disk <= plan.disk_count; ++disk)
    if (packager::HasEntries(folder_of(disk)))
      throw packager::PackagerError(folder_of(disk) +
                                    " is not empty: mklst replaces nothing, nothing was written");
  std::string setup_list_path = folder_of(1) + "/SETUP.LST";
  // Once writing has begun, a failure leaves the disks part made: say so, or the next run's
  // "is not empty" would be the first the packager hears of it.
  try {
    for (int disk = 1; disk <= plan.disk_count; ++disk) packager::MakeFolders(folder_of(disk));
    for (const packager::DiskCopy& copy : plan.copies) {
      std::string path = folder_of(copy.disk) + "/" + copy.path_on_disk;
      // The path on the disk may itself contain folders. There is always a "/" to cut at, since
      // one was just put after the disk folder.
      packager::MakeFolders(path.substr(0, path.find_last_of('/')));
      // Normally answered from the bytes kept during planning, so what is written is what the plan
      // was made from, even if the file has changed since.
      const std::string* bytes = product.BytesOf(copy.source_path);
      if (!bytes) throw packager::PackagerError("cannot read " + copy.source_path + " again");
      // A copy may be just a piece of its source: for 1000 bytes cut in two, the second piece has
      // offset 500 and length 500.
      packager::WriteWholeFile(path, bytes->substr(static_cast<std::size_t>(copy.offset),
                                                   static_cast<std::size_t>(copy.length)));
      // Must follow the writing, which itself sets the time of the last change to now.
      if (copy.date) packager::SetFileDate(path, *copy.date);
    }
    // Written after all the copies, so a failure among them stops the run before this step.
    packager::WriteWholeFile(setup_list_path, plan.setup_list);
  } catch (const packager::PackagerError& error) {
    throw packager::PackagerError(std::string(error.what()) + ": the disks in " + out +
                                  " are incomplete and unusable; empty them before running again");
  }
  std::printf("mklst: %s and %d disk%s in %s\n", setup_list_path.c_str(), plan.disk_count,
              plan.disk_count == 1 ? "" : "s", out.c_str());
  // Reads everything back from the disk, and its result becomes the exit code. The lookup fits
  // both layouts, because it falls back to the output folder itself when there are no disk
  // folders.
  return Check({setup_list_path, out});
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    // Recognized only as the first argument; anywhere later Make refuses it as an unknown option.
    if (!arguments.empty() && arguments[0] == "--check")
      return Check(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    return Make(arguments);
  } catch (const packager::PackagerError& error) {
    std::fprintf(stderr, "mklst: %s\n", error.what());
    return kUsageError;
  }
}
