/*
 * Replaces placeholder names in a message text with their values, one pair after another.
 */
#include "installer/messages/message_text.h"

#include <algorithm>
#include <cctype>

namespace messages {
namespace {

std::size_t FindIgnoringCase(const std::string& text, const std::string& name, std::size_t from) {
  auto same = [](char a, char b) {
    // The casts matter because std::tolower is undefined for negative char values.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                           name.begin(), name.end(), same);
  return found == text.end() ? std::string::npos
                             : static_cast<std::size_t>(found - text.begin());
}

}  // namespace

std::string FillPlaceholders(std::string text, const MessagePairs& pairs) {
  for (const auto& [name, value] : pairs) {
    // An empty name would match at every position and keep the loop below from ending.
    if (name.empty()) continue;
    std::size_t from = 0;
    for (std::size_t at; (at = FindIgnoringCase(text, name, from)) != std::string::npos;) {
      text.replace(at, name.size(), value);
      // Resuming behind the inserted value keeps a value that contains its own name from being
      // replaced endlessly; later pairs do search it.
      from = at + value.size();
    }
  }
  return text;
}

}  // namespace messages
