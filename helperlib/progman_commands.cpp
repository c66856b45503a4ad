#include "helperlib/progman_commands.h"

namespace helperlib {
namespace {

constexpr char kQuote = '"';

bool HoldsQuote(std::string_view text) { return text.find(kQuote) != std::string_view::npos; }

bool ItemParameterHoldsQuote(std::string_view text) {
  for (;;) {
    std::size_t separator = text.find(kItemParameterSeparator);
    if (HoldsQuote(text.substr(0, separator))) return true;
    if (separator == std::string_view::npos) return false;
    text.remove_prefix(separator + kItemParameterSeparator.size());
  }
}

ProgManPlan Execute(std::string_view name, std::string_view quoted, std::string_view after) {
  std::string command = "[";
  command.append(name).append("(\"").append(quoted).append("\"").append(after).append(")]");
  return {ProgManExchange::kExecute, std::move(command)};
}

}  // namespace

bool ProgManCommandReadsText(std::int32_t command) {
  return command == kProgManCreateCommonGroup || command == kProgManCreatePersonalGroup ||
         command == kProgManAddItem;
}

ProgManPlan PlanProgManCall(std::int32_t command, std::string_view text) {
  switch (command) {
    case kProgManListGroups:
      return {ProgManExchange::kRequestGroups, {}};
    case kProgManCreateCommonGroup:
    case kProgManCreatePersonalGroup:
      if (HoldsQuote(text)) return {ProgManExchange::kRefuseQuote, {}};
      return Execute("CreateGroup", text, command == kProgManCreateCommonGroup ? ",1" : ",0");
    case kProgManAddItem:
      if (ItemParameterHoldsQuote(text)) return {ProgManExchange::kRefuseQuote, {}};
      return Execute("AddItem", text, "");
    default:
      return {};
  }
}

std::string_view GroupListForBuffer(std::string_view server_data) {
  std::string_view list = server_data.substr(0, server_data.find('\0'));
  return list.substr(0, kGroupListBufferSize - 1);
}

}  // namespace helperlib
