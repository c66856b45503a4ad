#pragma once
// The commands and answers of a Program Manager DDE conversation (service and topic
// "PROGMAN"), as text. Every argument travels in double quotes, so that a comma, a parenthesis
// or a bracket in a name is part of the name and never ends the argument or the command. A
// quoted argument cannot hold a double quote: a name with one is refused here (callers that
// take names from a person or a setup file turn double quotes into apostrophes first).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The service and topic of the conversation.
inline constexpr char kProgManService[] = "PROGMAN";
// The request item that lists the groups, one name followed by CR LF each.
inline constexpr char kProgManGroupsItem[] = "Groups";
// How long a client waits for each answer. Program Manager answers at once when it is idle; a
// server that has not answered by then is busy with a person's dialog or hung, and a setup
// that waits longer only looks hung itself.
inline constexpr unsigned kProgManAnswerMilliseconds = 5000;

// True when the text can travel as one quoted argument.
bool IsProgManArgument(std::string_view text);

// Each builder answers nothing when an argument cannot travel (IsProgManArgument).
// [CreateGroup("group")]
std::optional<std::string> CreateGroupCommand(std::string_view group);
// [ShowGroup("group", 1)]: the group shown and made the one later item commands act on.
std::optional<std::string> ShowGroupCommand(std::string_view group);
// [ReplaceItem("title")]
std::optional<std::string> ReplaceItemCommand(std::string_view title);
// [AddItem("command line","title",,,)]: icon, place and the rest left to the server.
std::optional<std::string> AddItemCommand(std::string_view command_line, std::string_view title);
// [DeleteItem("title")] and [DeleteGroup("group")].
std::optional<std::string> DeleteItemCommand(std::string_view title);
std::optional<std::string> DeleteGroupCommand(std::string_view group);

// The names of a "Groups" answer: each line ended by CR LF (a last line without one counts
// too); empty lines are passed over.
std::vector<std::string> GroupNamesOf(std::string_view answer);
// True when the answer names the group (letter case ignored).
bool GroupListHolds(std::string_view answer, std::string_view group);

// A request for a group's own name answers with the group's contents: a first line about the
// group, then one line per item whose fields are separated by commas, texts in double quotes.
// GroupItemLines: the lines after the first. GroupContentsHoldItem: an item line has a quoted
// field that is the title (letter case ignored).
std::vector<std::string> GroupItemLines(std::string_view contents);
bool GroupContentsHoldItem(std::string_view contents, std::string_view title);

}  // namespace platform
