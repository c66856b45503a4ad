#pragma once
// Where CreateShortcut puts a link: in the folder of the desktop that all users share.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace helperlib {

// The Windows path limit, terminating zero included.
inline constexpr std::size_t kPathLimit = 260;

// folder + "\" + link_name + ".lnk"; nothing when that path and its terminating zero would not
// fit in kPathLimit. The link name is taken as given: one that no file name can hold makes the
// save fail, not this.
std::optional<std::string> DesktopLinkPath(std::string_view folder, std::string_view link_name);

}  // namespace helperlib
