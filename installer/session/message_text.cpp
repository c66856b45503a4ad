/*
 * Edits its own copy of the message in place, so the caller's template stays unchanged.
 */
#include "installer/session/message_text.h"

#include "installer/text/path_text.h"

namespace session {

std::string FillPlaceholders(std::string text, const MessagePairs& pairs) {
  for (const auto& [name, value] : pairs) {
    // An empty name marks no place to fill.
    if (name.empty()) continue;
    std::size_t from = 0;
    for (std::size_t at; (at = text::FindIgnoringCase(text, name, from)) != std::string::npos;) {
      text.replace(at, name.size(), value);
      from = at + value.size();
    }
  }
  return text;
}

}  // namespace session
