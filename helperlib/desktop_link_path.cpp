#include "helperlib/desktop_link_path.h"

namespace helperlib {

std::optional<std::string> DesktopLinkPath(std::string_view folder, std::string_view link_name) {
  // Only a folder at a drive's root comes with its separator.
  if (folder.ends_with('\\')) folder.remove_suffix(1);
  std::string path(folder);
  path.append("\\").append(link_name).append(".lnk");
  if (path.size() + 1 > kPathLimit) return std::nullopt;
  return path;
}

}  // namespace helperlib
