// The version reader on any bytes, as a packager's folder may hold any file: besides the
// sanitizers' own findings (no read past the bytes), a broken promise aborts: a version found
// is a fixed file-information block, signature and all.

#include <cstdint>
#include <string_view>

#include "packager/version_resource.h"
#include "tests/support/fuzz_promise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::optional<setupinfo::VersionRecord> version =
      packager::FixedFileInfoOf(std::string_view(reinterpret_cast<const char*>(data), size));
  fuzzing::Require(!version || version->signature == 0xFEEF04BD,
                   "a version found is a fixed file-information block");
  return 0;
}
