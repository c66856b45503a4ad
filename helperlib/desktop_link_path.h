#pragma once
// Where CreateShortcut puts a link: the desktop that all users of a Windows NT 4 machine share,
// in its fixed place under the Windows directory.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace helperlib {

// The Windows path limit, terminating zero included.
inline constexpr std::size_t kPathLimit = 260;

// windows_directory + "\Profiles\All Users\Desktop\" + link_name + ".lnk"; nothing when that
// path and its terminating zero would not fit in kPathLimit. The link name is taken as given:
// one that no file name can hold makes the save fail, not this.
std::optional<std::string> AllUsersDesktopLinkPath(std::string_view windows_directory,
                                                   std::string_view link_name);

}  // namespace helperlib
