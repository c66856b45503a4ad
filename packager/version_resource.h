#pragma once
// The version a Windows program or library carries: the fixed file-information block of the
// version resource in its PE image, read from the bytes alone so that the packager gives the
// same answer on Linux and on Windows.

#include <optional>
#include <string_view>

#include "installer/setupinfo/version_record.h"

namespace packager {

// The block as VerQueryValueA gives it for "\"; nothing for a file that is no PE image, has
// no version resource or one without the block, or is cut short anywhere on the way.
std::optional<setupinfo::VersionRecord> FixedFileInfoOf(std::string_view image);

}  // namespace packager
