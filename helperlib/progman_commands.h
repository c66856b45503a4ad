#pragma once
// What a ProgManDDE call asks of Program Manager: which exchange its command starts and the
// exact command text an execute carries, and the part of the server's group list that the
// caller's buffer takes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace helperlib {

inline constexpr std::int32_t kProgManListGroups = 2;
inline constexpr std::int32_t kProgManCreateCommonGroup = 3;
inline constexpr std::int32_t kProgManCreatePersonalGroup = 4;
inline constexpr std::int32_t kProgManAddItem = 5;

// The caller's buffer for the group list, terminating zero included.
inline constexpr std::size_t kGroupListBufferSize = 2048;

// What AddItem's text holds between its parameters: the closing quote of one, the comma and
// the opening quote of the next.
inline constexpr std::string_view kItemParameterSeparator = "\",\"";

enum class ProgManExchange {
  kNone,           // a command this library does not know: no conversation
  kRequestGroups,  // command 2
  kExecute,        // commands 3 to 5, with execute_command
  kRefuseQuote,    // commands 3 to 5 with a text that would end its quoted argument early
};

struct ProgManPlan {
  ProgManExchange exchange = ProgManExchange::kNone;
  std::string execute_command;
};

// Whether the command's buffer holds a text to send (commands 3 to 5); command 2's buffer is
// output only, and an unknown command's buffer is nothing this library knows.
bool ProgManCommandReadsText(std::int32_t command);

// text is the caller's text, empty for a command that reads none. Program Manager's quoted
// arguments cannot hold a double quote, so one in a group name, or in an item parameter once the
// text is cut at each separator, would close the argument and let the rest of the text run as
// commands of its own: such a text is refused rather than sent.
ProgManPlan PlanProgManCall(std::int32_t command, std::string_view text);

// The server's data as the caller's buffer takes it: up to its first zero byte and at most
// kGroupListBufferSize - 1 characters, leaving room for the terminating zero.
std::string_view GroupListForBuffer(std::string_view server_data);

}  // namespace helperlib
