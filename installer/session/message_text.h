#pragma once
// Filling in the placeholders of a message text.

#include <string>
#include <utility>
#include <vector>

namespace session {

// Placeholder names ("|1", "|2") with their values, in the order they are filled in.
using MessagePairs = std::vector<std::pair<std::string, std::string>>;

// Replaces every occurrence of each name (letter case ignored) by its value, pair by pair in
// list order, so a "|2" that the value of "|1" brings in is filled in by the next pair.
// Within one pair the search goes on behind the inserted value: a value that holds its own
// placeholder name cannot make the replacement run without end.
std::string FillPlaceholders(std::string text, const MessagePairs& pairs);

}  // namespace session
