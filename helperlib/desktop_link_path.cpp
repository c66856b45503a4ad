#include "helperlib/desktop_link_path.h"

namespace helperlib {

std::optional<std::string> AllUsersDesktopLinkPath(std::string_view windows_directory,
                                                   std::string_view link_name) {
  // Only a Windows directory at a drive's root comes with its separator.
  if (windows_directory.ends_with('\\')) windows_directory.remove_suffix(1);
  std::string path(windows_directory);
  path.append("\\Profiles\\All Users\\Desktop\\").append(link_name).append(".lnk");
  if (path.size() + 1 > kPathLimit) return std::nullopt;
  return path;
}

}  // namespace helperlib
