// The description of a product, on any bytes, and the plan made from it: a product folder in
// which every named file exists (its size from its name's length), laid out once on disks of
// a few kilobytes and once without a disk size; then the installer's rules over what the plan
// writes and over the bytes themselves as a setup information file. Besides the sanitizers'
// own findings, a broken promise aborts: a description comes with no errors and errors with
// no description, each naming a line of the text or none; a plan's pieces cover each file
// exactly once, in order.

#include <cstdint>
#include <map>
#include <string>

#include "packager/description.h"
#include "packager/product_plan.h"
#include "packager/setup_list_check.h"
#include "tests/support/fuzz_promise.h"

namespace {

using fuzzing::Require;

void CheckPlan(const packager::Description& description, const packager::DiskSpace& space) {
  packager::ProductFiles files = [](const std::string& path) {
    return std::optional(
        packager::ProductFile{static_cast<std::int64_t>(path.size() * 97 % 5000 + 1),
                              {1997, 3, 14},
                              std::nullopt,
                              std::nullopt});
  };
  packager::PlannedProduct planned = packager::PlanProduct(description, files, space, "fuzz");
  Require(planned.plan.has_value() != !planned.errors.empty(), "a plan or errors, not both");
  if (!planned.plan) return;
  std::map<std::string, std::int64_t> covered;
  for (const packager::DiskCopy& copy : planned.plan->copies) {
    Require(copy.offset == covered[copy.source_path], "the pieces follow one another");
    covered[copy.source_path] += copy.length;
  }
  for (const auto& [path, bytes] : covered)
    Require(bytes == files(path)->size, "the pieces cover the whole file");
  packager::CheckSetupList(planned.plan->setup_list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  packager::ParsedDescription parsed = packager::ParseDescription(text);
  Require(parsed.description.has_value() == parsed.errors.empty(),
          "a description comes without errors, errors without a description");
  int lines = 1;
  for (char c : text) lines += c == '\n' || c == '\r';
  for (const packager::DescriptionError& error : parsed.errors)
    Require(error.line_number >= 0 && error.line_number <= lines,
            "an error names a line of the text");
  if (parsed.description) {
    CheckPlan(*parsed.description, {4096, 512});
    CheckPlan(*parsed.description, {});
  }
  packager::CheckSetupList(text);
  return 0;
}
