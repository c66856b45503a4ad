// The registry file reader on any bytes. Besides the sanitizers' own findings, a broken
// promise aborts: an error names a line of the input; what is read names keys of the known
// hives without empty parts, each key and value once; and written out again as a plain file
// of the same keys and value names, it reads back the same.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "installer/registration/reg_file.h"
#include "installer/text/path_text.h"
#include "tests/support/fuzz_promise.h"

namespace {

using fuzzing::Require;
using registration::RegFileChanges;
using registration::RegFileError;
using registration::RegFileKey;

bool IsLongHiveName(const std::string& hive) {
  for (std::string_view known :
       {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"})
    if (hive == known) return true;
  return false;
}

bool HasEmptyPart(const std::string& path) {
  return !path.empty() &&
         (path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string::npos);
}

std::string Quoted(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The same changes as a file in the plainest form: deletions first, then each key once with
// each of its values deleted.
std::string Rewritten(const RegFileChanges& changes) {
  std::string file = "REGEDIT4\r\n";
  for (const std::string& deleted : changes.deleted_keys) file += "[-" + deleted + "]\r\n";
  for (const RegFileKey& key : changes.keys) {
    file += "[" + key.FullName() + "]\r\n";
    for (const std::string& value : key.values)
      file += (value.empty() ? std::string("@") : Quoted(value)) + "=-\r\n";
  }
  return file;
}

void CheckChanges(const RegFileChanges& changes) {
  for (std::size_t i = 0; i < changes.keys.size(); ++i) {
    const RegFileKey& key = changes.keys[i];
    Require(IsLongHiveName(key.hive), "keys are in a known hive, by its long name");
    Require(!HasEmptyPart(key.path), "key paths have no empty part");
    for (std::size_t j = 0; j < i; ++j)
      Require(!text::SameIgnoringCase(changes.keys[j].FullName(), key.FullName()), "each key once");
    for (std::size_t v = 0; v < key.values.size(); ++v)
      for (std::size_t w = 0; w < v; ++w)
        Require(!text::SameIgnoringCase(key.values[v], key.values[w]), "each value once");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::variant<RegFileChanges, RegFileError> result = registration::ParseRegFile(input);
  if (const RegFileError* error = std::get_if<RegFileError>(&result)) {
    std::size_t lines = 1;
    for (char c : input) lines += c == '\n';
    Require(error->line >= 1 && error->line <= lines, "an error names a line of the input");
    Require(!error->reason.empty(), "an error says why");
    return 0;
  }
  const RegFileChanges& changes = std::get<RegFileChanges>(result);
  CheckChanges(changes);
  std::variant<RegFileChanges, RegFileError> again = registration::ParseRegFile(Rewritten(changes));
  const RegFileChanges* reread = std::get_if<RegFileChanges>(&again);
  Require(reread != nullptr, "what was read can be written and read again");
  Require(reread->deleted_keys == changes.deleted_keys, "the same deletions read back");
  Require(reread->keys.size() == changes.keys.size(), "the same keys read back");
  for (std::size_t i = 0; i < changes.keys.size(); ++i) {
    Require(reread->keys[i].hive == changes.keys[i].hive &&
                reread->keys[i].path == changes.keys[i].path,
            "the same key names read back");
    Require(reread->keys[i].values == changes.keys[i].values, "the same value names read back");
  }
  return 0;
}
