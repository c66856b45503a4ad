// The log rewriting and the extension scan, from any bytes. Besides the sanitizers' own
// findings, a broken promise aborts: the rewritten log holds no printer-driver line, rewriting
// it again changes nothing, it keeps a log without entries as it was (line breaks made CR LF),
// and it drops no more lines than its entries hold; the extension is a part of the path just
// after a dot of the file name, within the component limit.
// The first byte chooses whether the path is read with double-byte characters.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "helperlib/file_helpers.h"
#include "tests/support/fuzz_promise.h"

namespace {

using fuzzing::Require;

bool NoLeadBytes(unsigned char) { return false; }
bool JapaneseLeadBytes(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::size_t LineCount(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
         (!text.empty() && text.back() != '\n' ? 1 : 0);
}

std::string WithCrLf(std::string_view text) {
  std::string normal;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) normal += '\r';
    normal += text[at];
  }
  return normal;
}

void CheckRewriting(std::string_view log) {
  const std::string kept = helperlib::RemovePrinterDriverEntries(log);
  Require(kept.find(helperlib::kPrinterDriverModule) == std::string::npos,
          "no printer-driver line is kept");
  Require(helperlib::RemovePrinterDriverEntries(kept) == kept, "a rewritten log stays as it is");
  std::size_t marked = 0;
  for (std::size_t at = log.find(helperlib::kPrinterDriverModule); at != std::string_view::npos;
       at = log.find(helperlib::kPrinterDriverModule, at + 1))
    ++marked;
  if (marked == 0) Require(kept == WithCrLf(log), "a log without entries keeps every byte");
  Require(LineCount(log) - LineCount(kept) <= marked * helperlib::kLogEntryLines,
          "no more lines are dropped than the entries hold");
}

void CheckExtension(std::string_view path, helperlib::LeadBytePredicate is_lead_byte) {
  const std::string_view extension = helperlib::FileExtension(path, is_lead_byte);
  Require(extension.size() < helperlib::kPathComponentLimit, "the extension and its dot fit");
  if (extension.empty()) return;
  Require(extension.data() > path.data() && extension.data() <= path.data() + path.size(),
          "the extension is a part of the path");
  Require(extension.data()[-1] == '.', "the extension follows a dot");
  if (is_lead_byte == NoLeadBytes)
    Require(extension.find_first_of("\\/.") == std::string_view::npos,
            "a single-byte extension holds no dot or separator");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckRewriting(text);
  CheckExtension(text, data[0] % 2 ? JapaneseLeadBytes : NoLeadBytes);
  return 0;
}
