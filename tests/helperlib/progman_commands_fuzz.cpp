// The command texts for Program Manager, planned from any text. Besides the sanitizers' own
// findings, a broken promise aborts: a text is refused exactly when it holds a double quote
// outside the separators between item parameters, and a text that is sent reads back, the way
// Program Manager reads a command string, as exactly one command whose arguments are the
// caller's text (the group name, or the item's parameters) and nothing else.
// The first byte chooses the command (its value modulo 8, so unknown commands come too), the
// rest is the text; the group list cut for the caller's buffer is checked on the same bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helperlib/progman_commands.h"
#include "tests/support/fuzz_promise.h"

namespace {

using fuzzing::Require;
using helperlib::ProgManExchange;

struct Command {
  std::string name;
  std::vector<std::string> arguments;
};

// Program Manager's reading: "[" name "(" arguments ")" "]" per command; an argument in double
// quotes runs to the next double quote, any other to the next comma or closing parenthesis.
std::optional<std::vector<Command>> ReadCommands(std::string_view text) {
  std::vector<Command> commands;
  std::size_t at = 0;
  auto take = [&](char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  };
  while (at < text.size()) {
    if (!take('[')) return std::nullopt;
    Command command;
    while (at < text.size() && text[at] != '(') command.name += text[at++];
    if (!take('(')) return std::nullopt;
    for (;;) {
      std::string argument;
      if (take('"')) {
        std::size_t end = text.find('"', at);
        if (end == std::string_view::npos) return std::nullopt;
        argument = text.substr(at, end - at);
        at = end + 1;
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != ')') argument += text[at++];
      }
      command.arguments.push_back(argument);
      if (take(')')) break;
      if (!take(',')) return std::nullopt;
    }
    if (!take(']')) return std::nullopt;
    commands.push_back(std::move(command));
  }
  return commands;
}

std::vector<std::string> ItemParameters(std::string_view text) {
  std::vector<std::string> parameters;
  for (;;) {
    std::size_t separator = text.find(helperlib::kItemParameterSeparator);
    parameters.emplace_back(text.substr(0, separator));
    if (separator == std::string_view::npos) return parameters;
    text.remove_prefix(separator + helperlib::kItemParameterSeparator.size());
  }
}

bool AnyHoldsQuote(const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces)
    if (piece.find('"') != std::string::npos) return true;
  return false;
}

void CheckPlan(std::int32_t command, std::string_view text) {
  helperlib::ProgManPlan plan = helperlib::PlanProgManCall(command, text);
  if (!helperlib::ProgManCommandReadsText(command)) {
    Require(
        plan.exchange == (command == helperlib::kProgManListGroups ? ProgManExchange::kRequestGroups
                                                                   : ProgManExchange::kNone),
        "a command without a text lists the groups or starts nothing");
    return;
  }
  const bool item = command == helperlib::kProgManAddItem;
  std::vector<std::string> expected =
      item ? ItemParameters(text) : std::vector<std::string>{std::string(text)};
  if (AnyHoldsQuote(expected)) {
    Require(plan.exchange == ProgManExchange::kRefuseQuote,
            "a quote inside an argument is refused");
    return;
  }
  Require(plan.exchange == ProgManExchange::kExecute, "a text without such a quote is sent");
  if (!item) expected.push_back(command == helperlib::kProgManCreateCommonGroup ? "1" : "0");
  std::optional<std::vector<Command>> commands = ReadCommands(plan.execute_command);
  Require(commands && commands->size() == 1, "the text is one command");
  Require((*commands)[0].name == (item ? "AddItem" : "CreateGroup"),
          "the command is the right one");
  Require((*commands)[0].arguments == expected, "its arguments are the caller's text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckPlan(data[0] % 8, text);
  std::string_view list = helperlib::GroupListForBuffer(text);
  Require(list.size() < helperlib::kGroupListBufferSize, "the list leaves room for its zero");
  Require(list.find('\0') == std::string_view::npos && text.substr(0, list.size()) == list,
          "the list is the start of the data, before any zero");
  return 0;
}
