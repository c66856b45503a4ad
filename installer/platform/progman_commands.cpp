/*
 * Builds the text of Program Manager commands and picks group and item names out of its text
 * answers. Nothing is sent here: callers get a string, or nothing when an argument cannot be
 * quoted. The builders share Command for the brackets and the check of the first argument, and the
 * readers share LinesOf, so both kinds of line end are handled in one place.
 */
#include "installer/platform/progman_commands.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

// The sizes are compared first so that std::equal cannot read past the end of b. The casts are
// needed because toupper is undefined for negative char values.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}

// [name("first"<rest>)] with the first argument quoted and rest as it stands.
std::optional<std::string> Command(std::string_view name, std::string_view first,
                                   std::string_view rest = "") {
  // Only first is checked; rest goes in as it is, so a caller that puts outside text there must
  // check it beforehand.
  if (!IsProgManArgument(first)) return std::nullopt;
  std::string command = "[";
  command += name;
  command += '(';
  command += Quoted(first);
  command += rest;
  command += ")]";
  return command;
}

// The lines of a text, each ended by CR LF, LF or the end of the text.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // When no LF is left, end is npos and substr takes the whole remainder. A CR is dropped only
    // at the end of a line; a lone CR elsewhere stays in it. The views point into text.
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? "" : text.substr(end + 1);
  }
  return lines;
}

// The texts in double quotes of one line of a group's contents.
std::vector<std::string_view> QuotedFieldsOf(std::string_view line) {
  // The line "A","b.exe",,1 gives A and b.exe. A quote without a partner ends the search, and what
  // follows it is not returned.
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t open = line.find('"');
    if (open == std::string_view::npos) return fields;
    std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) return fields;
    fields.push_back(line.substr(open + 1, close - open - 1));
    line = line.substr(close + 1);
  }
}

}  // namespace

// The length 2 is given because a view made from the bare literal would stop at its NUL and test
// for the quote alone. An empty text passes.
bool IsProgManArgument(std::string_view text) {
  // A NUL would end the command where the server reads it.
  return text.find_first_of(std::string_view("\"\0", 2)) == std::string_view::npos;
}

std::optional<std::string> CreateGroupCommand(std::string_view group) {
  return Command("CreateGroup", group);
}
std::optional<std::string> ShowGroupCommand(std::string_view group) {
  return Command("ShowGroup", group, ", 1");
}
std::optional<std::string> ReplaceItemCommand(std::string_view title) {
  return Command("ReplaceItem", title);
}
std::optional<std::string> AddItemCommand(std::string_view command_line, std::string_view title) {
  // Command does not look inside rest, so the title is checked here. For b.exe and A the result is
  // [AddItem("b.exe","A",,,)].
  if (!IsProgManArgument(title)) return std::nullopt;
  return Command("AddItem", command_line, "," + Quoted(title) + ",,,");
}
std::optional<std::string> DeleteItemCommand(std::string_view title) {
  return Command("DeleteItem", title);
}
std::optional<std::string> DeleteGroupCommand(std::string_view group) {
  return Command("DeleteGroup", group);
}

// The names are copied, so they may outlive the answer.
std::vector<std::string> GroupNamesOf(std::string_view answer) {
  std::vector<std::string> names;
  for (std::string_view line : LinesOf(answer)) {
    if (!line.empty()) names.emplace_back(line);
  }
  return names;
}

bool GroupListHolds(std::string_view answer, std::string_view group) {
  for (std::string_view line : LinesOf(answer)) {
    if (SameIgnoringCase(line, group)) return true;
  }
  return false;
}

std::vector<std::string> GroupItemLines(std::string_view contents) {
  std::vector<std::string_view> lines = LinesOf(contents);
  std::vector<std::string> items;
  // Starts at 1 because the first line is not taken as an item. Empty contents give no lines and
  // so no items.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!lines[i].empty()) items.emplace_back(lines[i]);
  }
  return items;
}

// A quoted field in any position of an item line counts as a match. The first line is left out, so
// a group named like the title does not match by its own name there.
bool GroupContentsHoldItem(std::string_view contents, std::string_view title) {
  for (const std::string& line : GroupItemLines(contents)) {
    for (std::string_view field : QuotedFieldsOf(line)) {
      if (SameIgnoringCase(field, title)) return true;
    }
  }
  return false;
}

}  // namespace platform
