#include "installer/registration/remote_server_value.h"

#include <cstddef>
#include <optional>

#include "installer/setupinfo/file_line.h"

namespace registration {
namespace {

constexpr int kHighestAuthenticationLevel = 6;

// A field up to the next comma, empty when the comma comes at once; nothing when the field is
// malformed or no comma follows it. The position is left after the comma.
std::optional<std::string> FieldAndComma(const std::string& value, std::size_t& position) {
  std::string field;
  if (position < value.size() && value[position] != ',') {
    bool error = false;
    field = setupinfo::ReadLineField(value, position, error);
    if (error) return std::nullopt;
  }
  if (position >= value.size()) return std::nullopt;
  ++position;
  return field;
}

}  // namespace

bool ParseRemoteServerValue(const std::string& value, RegistrationEntry& entry) {
  std::size_t position = 0;
  std::optional<std::string> address = FieldAndComma(value, position);
  if (!address) return false;
  std::optional<std::string> protocol = FieldAndComma(value, position);
  if (!protocol) return false;
  if (value.size() - position != 1) return false;
  char level = value[position];
  if (level < '0' || level > '0' + kHighestAuthenticationLevel) return false;
  entry.network_address = *address;
  entry.network_protocol = *protocol;
  entry.authentication_level = static_cast<std::int16_t>(level - '0');
  return true;
}

}  // namespace registration
