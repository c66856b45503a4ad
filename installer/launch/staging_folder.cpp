/*
 * Decides from the text of a path alone, without looking at the disk, whether it names a staging
 * folder.
 */
#include "installer/launch/staging_folder.h"

#include <algorithm>

namespace launch {
namespace {

constexpr std::string_view kSeparators = "\\/";
constexpr std::size_t kDigits = 3;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool IsStagingFolder(std::string_view folder_path) {
  std::size_t end = folder_path.find_last_not_of(kSeparators);
  // An empty path, or one of separators only, has no last component.
  if (end == std::string_view::npos) return false;
  folder_path = folder_path.substr(0, end + 1);
  std::size_t start = folder_path.find_last_of(kSeparators);
  std::string_view name = folder_path.substr(start == std::string_view::npos ? 0 : start + 1);
  const std::string_view stem = kStagingFolderStem;
  // This comes first because std::equal below reads as many characters of name as the stem has;
  // "instmain.007" passes with 9 + 3 = 12.
  if (name.size() != stem.size() + kDigits) return false;
  std::string_view digits = name.substr(stem.size());
  return std::equal(stem.begin(), stem.end(), name.begin(),
                    [](char wanted, char found) { return wanted == Upper(found); }) &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace launch
