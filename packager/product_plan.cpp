#include "packager/product_plan.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

#include "installer/diskspace/drive_table.h"
#include "installer/platform/setup_error.h"
#include "installer/registration/registration.h"
#include "installer/setupinfo/setup_list_keys.h"
#include "installer/text/path_text.h"
#include "installer/text/quote_path.h"

namespace packager {
namespace {

struct Piece {
  int disk = 1;
  std::string name;  // on the disk
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

// Where one file of the product folder went: one piece for a whole file.
struct Placement {
  const FileEntry* first_entry = nullptr;
  ProductFile facts;
  std::vector<Piece> pieces;
};

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The names of a split file's pieces: its name without the extension, then the number.
std::string PieceName(const std::string& name, std::size_t index) {
  return name.substr(0, name.find('.')) + "." + std::to_string(index + 1);
}

std::string VersionText(const setupinfo::VersionRecord& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.third) + "." + std::to_string(version.fourth);
}

// The rooms left on the disks, as the installer's own rounding counts what a file takes.
class Disks {
 public:
  explicit Disks(const DiskSpace& space) : space_(space) {
    diskspace::AddDriveEntry(rounding_, 'A', 0, space.allocation_unit);
  }

  std::int64_t Taken(std::int64_t size) const {
    return diskspace::RoundedForEntry(rounding_, 1, static_cast<std::int32_t>(size));
  }
  bool Limited() const { return space_.disk_size.has_value(); }
  std::int64_t RoomOn(int disk) {
    if (!Limited()) return INT32_MAX;
    return rooms_.try_emplace(disk, *space_.disk_size).first->second;
  }
  void Take(int disk, std::int64_t size) {
    RoomOn(disk);
    if (Limited()) rooms_[disk] -= Taken(size);
    last_disk_ = std::max(last_disk_, disk);
  }
  // The most of a piece that the room holds: whole allocation units.
  std::int64_t PieceRoomOn(int disk) {
    std::int64_t room = RoomOn(disk);
    return room - room % space_.allocation_unit;
  }
  int LastDisk() const { return last_disk_; }

 private:
  DiskSpace space_;
  diskspace::DiskSpaceState rounding_;
  std::map<int, std::int64_t> rooms_;
  int last_disk_ = 1;
};

class Planner {
 public:
  Planner(const Description& description, const ProductFiles& files, const DiskSpace& space,
          const std::string& description_name)
      : description_(description),
        files_(files),
        space_(space),
        description_name_(description_name) {}

  PlannedProduct Run() {
    GatherFiles();
    if (!errors_.empty()) return {std::nullopt, std::move(errors_)};
    // The setup information file takes room on disk 1 too, and its text depends on the
    // layout: lay out again with the room its last text took until that room suffices.
    std::int64_t setup_list_size = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
      ProductPlan plan;
      if (!LayOut(setup_list_size)) return {std::nullopt, std::move(errors_)};
      plan.setup_list = SetupListText(plan.origins);
      if (static_cast<std::int64_t>(plan.setup_list.size()) <= setup_list_size) {
        plan.copies = Copies();
        plan.disk_count = disks_count_;
        if (!NamesAreUnique(plan.copies)) return {std::nullopt, std::move(errors_)};
        return {std::move(plan), {}};
      }
      setup_list_size = static_cast<std::int64_t>(plan.setup_list.size());
    }
    errors_.push_back({0, "the layout does not settle: SETUP.LST keeps growing"});
    return {std::nullopt, std::move(errors_)};
  }

 private:
  void Error(int line, std::string message) { errors_.push_back({line, std::move(message)}); }

  void GatherFiles() {
    for (const FileSection& section : description_.sections)
      for (const FileEntry& entry : section.files) {
        auto known = placements_.find(entry.source_path);
        if (known != placements_.end()) {
          const FileEntry& first = *known->second.first_entry;
          if (first.disks != entry.disks)
            Error(entry.line_number, "the disks differ from those of line " +
                                         std::to_string(first.line_number) +
                                         ", which lays out the same file");
          if (LineDate(entry, known->second.facts) != LineDate(first, known->second.facts))
            Error(entry.line_number, "the date differs from that of line " +
                                         std::to_string(first.line_number) +
                                         ": the one copy of the file carries one date");
          continue;
        }
        std::optional<ProductFile> facts = files_(entry.source_path);
        if (!facts) {
          Error(entry.line_number, "the product folder has no file " + entry.source_path);
          continue;
        }
        if (facts->size > INT32_MAX) {
          Error(entry.line_number, entry.source_path + " is larger than a line's size can say");
          continue;
        }
        if (entry.disks.size() > 1 && facts->size < static_cast<std::int64_t>(entry.disks.size()))
          Error(entry.line_number, "the file has fewer bytes than pieces");
        placements_[entry.source_path] = {&entry, *facts, {}};
        order_.push_back(entry.source_path);
      }
    for (const CarriedFile& carried : description_.disk1_files) {
      std::optional<ProductFile> facts = files_(carried.path);
      auto laid_out = placements_.find(carried.path);
      bool again = std::any_of(carried_.begin(), carried_.end(),
                               [&](const auto& known) { return known.first == carried.path; });
      if (again)
        Error(carried.line_number, carried.path + " is carried already");
      else if (laid_out != placements_.end())
        Error(carried.line_number, carried.path + " is laid out by line " +
                                       std::to_string(laid_out->second.first_entry->line_number) +
                                       " already: disk 1 carries it only when no line names it");
      else if (!facts)
        Error(carried.line_number, "the product folder has no file " + carried.path);
      else
        carried_.push_back({carried.path, *facts});
    }
  }

  static std::string LineDate(const FileEntry& entry, const ProductFile& facts) {
    return entry.date.empty() ? setupinfo::LineDateText(facts.date) : entry.date;
  }

  // Files named with their disks go there; every other file, in the order the installer
  // reads them, goes onto the disk being filled, and one that does not fit in the room left
  // there is split, its pieces filling that disk and the next ones: the person changes disks
  // in order, once each.
  bool LayOut(std::int64_t setup_list_size) {
    Disks disks(space_);
    disks.Take(1, setup_list_size);
    for (const auto& [path, facts] : carried_) disks.Take(1, facts.size);
    for (const std::string& path : order_) {
      Placement& placement = placements_[path];
      placement.pieces.clear();
      const FileEntry& entry = *placement.first_entry;
      std::string name = NameOf(path);
      std::int64_t size = placement.facts.size;
      if (entry.disks.size() == 1) {
        placement.pieces.push_back({entry.disks[0], name, 0, size});
      } else if (entry.disks.size() > 1) {
        std::int64_t count = static_cast<std::int64_t>(entry.disks.size());
        std::int64_t offset = 0;
        for (std::int64_t i = 0; i < count; ++i) {
          std::int64_t length = size * (i + 1) / count - offset;
          placement.pieces.push_back({entry.disks[static_cast<std::size_t>(i)],
                                      PieceName(name, static_cast<std::size_t>(i)), offset,
                                      length});
          offset += length;
        }
      } else {
        continue;
      }
      for (const Piece& piece : placement.pieces) {
        disks.Take(piece.disk, piece.length);
        if (disks.RoomOn(piece.disk) < 0) {
          Error(entry.line_number, name + " does not fit on disk " + std::to_string(piece.disk));
          return false;
        }
      }
    }
    int disk = 1;
    for (const std::string& path : order_) {
      Placement& placement = placements_[path];
      if (!placement.first_entry->disks.empty()) continue;
      std::string name = NameOf(path);
      std::int64_t size = placement.facts.size;
      if (disks.Taken(size) <= disks.RoomOn(disk)) {
        placement.pieces.push_back({disk, name, 0, size});
        disks.Take(disk, size);
        continue;
      }
      std::int64_t offset = 0;
      std::vector<Piece> pieces;
      while (offset < size) {
        std::int64_t rest = size - offset;
        std::int64_t length = disks.Taken(rest) <= disks.RoomOn(disk)
                                  ? rest
                                  : std::min(rest, disks.PieceRoomOn(disk));
        if (length > 0) {
          pieces.push_back({disk, "", offset, length});
          disks.Take(disk, length);
          offset += length;
        }
        if (offset < size) ++disk;
        if (disk > INT16_MAX) {
          Error(placement.first_entry->line_number, "the disks run out of numbers");
          return false;
        }
      }
      for (std::size_t i = 0; i < pieces.size(); ++i)
        pieces[i].name = pieces.size() == 1 ? name : PieceName(name, i);
      placement.pieces = std::move(pieces);
    }
    disks_count_ = disks.LastDisk();
    return true;
  }

  std::string VersionField(const FileEntry& entry, const ProductFile& facts) const {
    if (entry.without_version) return "";
    const std::optional<setupinfo::VersionRecord>& version =
        text::SameIgnoringCase(entry.register_text, registration::kRemoteServer)
            ? facts.version_line
            : facts.resource_version;
    return version ? "," + VersionText(*version) : "";
  }

  // The text, and for each key the description's line it comes from.
  std::string SetupListText(std::vector<KeyOrigin>& origins) const {
    origins.clear();
    std::string text = "; Made by mklst from " + description_name_ +
                       ": sizes, dates and versions are those of the files on the disks.\r\n";
    text += std::string("[") + setupinfo::kSetupSection + "]\r\n";
    for (const SetupKey& key : description_.setup_keys) {
      text += key.name + "=" + key.value + "\r\n";
      origins.push_back({setupinfo::kSetupSection, key.name, key.line_number});
    }
    for (const FileSection& section : description_.sections) {
      text += "\r\n[" + section.name + "]\r\n";
      int n = 0;
      for (const FileEntry& entry : section.files) {
        const Placement& placement = placements_.at(entry.source_path);
        const std::vector<Piece>& pieces = placement.pieces;
        std::string destination = text::QuotePathIfNeeded(
            entry.destination_name.empty() ? NameOf(entry.source_path) : entry.destination_name);
        int first_number = n + 1;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
          bool more = i + 1 < pieces.size();
          std::string key = setupinfo::kFileKey + std::to_string(++n);
          origins.push_back({section.name, key, entry.line_number});
          text += key + "=" + std::to_string(pieces[i].disk) + "," + (more ? "1" : "") + "," +
                  text::QuotePathIfNeeded(pieces[i].name) + "," + destination;
          if (i == 0)
            text += "," + entry.directory + "," + entry.register_text + "," +
                    (entry.shared ? "$(Shared)" : "") + "," + LineDate(entry, placement.facts) +
                    "," + std::to_string(placement.facts.size) +
                    VersionField(entry, placement.facts);
          text += "\r\n";
        }
        if (!entry.remote.empty()) {
          std::string key = setupinfo::kRemoteKey + std::to_string(first_number);
          origins.push_back({section.name, key, entry.remote_line_number});
          text += key + "=" + entry.remote + "\r\n";
        }
      }
    }
    return text;
  }

  std::vector<DiskCopy> Copies() const {
    std::vector<DiskCopy> copies;
    for (const auto& [path, facts] : carried_) copies.push_back({path, 1, path, 0, facts.size, {}});
    for (const std::string& path : order_) {
      const Placement& placement = placements_.at(path);
      setupinfo::LineDate date =
          setupinfo::ParseLineDate(LineDate(*placement.first_entry, placement.facts));
      for (const Piece& piece : placement.pieces)
        copies.push_back({path, piece.disk, piece.name, piece.offset, piece.length, date});
    }
    return copies;
  }

  // Every name is unique across the disks, so that they may be laid out in one folder too.
  bool NamesAreUnique(const std::vector<DiskCopy>& copies) {
    std::map<std::string, std::string> owners;  // the name in capitals -> its file
    for (const DiskCopy& copy : copies) {
      std::string key = copy.path_on_disk;
      std::transform(key.begin(), key.end(), key.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      auto [owner, added] = owners.try_emplace(key, copy.source_path);
      if (!added && owner->second != copy.source_path)
        Error(0, copy.source_path + " and " + owner->second + " would both be " +
                     copy.path_on_disk + " on the disks");
    }
    return errors_.empty();
  }

  const Description& description_;
  const ProductFiles& files_;
  DiskSpace space_;
  std::string description_name_;
  std::map<std::string, Placement> placements_;
  std::vector<std::string> order_;  // the product files in the order the installer reads them
  std::vector<std::pair<std::string, ProductFile>> carried_;
  int disks_count_ = 1;
  std::vector<DescriptionError> errors_;
};

}  // namespace

int DescriptionLineOf(const ProductPlan& plan, const std::string& section, const std::string& key) {
  for (const KeyOrigin& origin : plan.origins)
    if (text::SameIgnoringCase(origin.section, section) && text::SameIgnoringCase(origin.key, key))
      return origin.line_number;
  return 0;
}

PlannedProduct PlanProduct(const Description& description, const ProductFiles& files,
                           const DiskSpace& space, const std::string& description_name) {
  try {
    return Planner(description, files, space, description_name).Run();
  } catch (const platform::SetupError& error) {
    return {std::nullopt, {{0, error.what()}}};
  }
}

}  // namespace packager
