#include "installer/registration/remote_server_value.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "installer/setupinfo/file_line.h"
#include "installer/text/path_text.h"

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

// Plain ASCII only: the code page the tool reads its command line in is not known.
bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsMachineNameCharacter(char c) {
  return IsAsciiLetterOrDigit(c) || c == '-' || c == '.' || c == '_';
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool ParseRemoteServerValue(const std::string& value, RegistrationEntry& entry) {
  std::size_t position = 0;
  std::optional<std::string> address = FieldAndComma(value, position);
  if (!address || (!address->empty() && !IsUsableNetworkAddress(*address))) return false;
  std::optional<std::string> protocol = FieldAndComma(value, position);
  if (!protocol || (!protocol->empty() && !IsUsableProtocolSequence(*protocol))) return false;
  if (value.size() - position != 1) return false;
  char level = value[position];
  if (level < '0' || level > '0' + kHighestAuthenticationLevel) return false;
  entry.network_address = *address;
  entry.network_protocol = *protocol;
  entry.authentication_level = static_cast<std::int16_t>(level - '0');
  return true;
}

bool IsUsableNetworkAddress(std::string_view address) {
  if (address.substr(0, 2) == "\\\\") {
    address.remove_prefix(2);
  } else if (address.substr(0, 1) == "~") {
    address.remove_prefix(1);
  }
  return !address.empty() && std::all_of(address.begin(), address.end(), IsMachineNameCharacter);
}

bool IsUsableProtocolSequence(std::string_view sequence) {
  return !sequence.empty() && std::all_of(sequence.begin(), sequence.end(), [](char c) {
    return IsAsciiLetterOrDigit(c) || c == '_';
  });
}

std::optional<ProtocolEntry> ParseProtocolValue(const std::string& value) {
  std::size_t comma = value.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == value.size()) return std::nullopt;
  return ProtocolEntry{value.substr(0, comma), value.substr(comma + 1)};
}

std::string TypeLibraryPathOf(const std::string& registration_file) {
  constexpr std::string_view kRegistrationEnding = "VBR";
  std::string path = registration_file;
  if (path.size() >= kRegistrationEnding.size() &&
      text::SameIgnoringCase(
          std::string_view(path).substr(path.size() - kRegistrationEnding.size()),
          kRegistrationEnding))
    path.resize(path.size() - kRegistrationEnding.size());
  return path + "TLB";
}

std::string RemoteRegistrationCommand(const std::string& registration_file,
                                      const RegistrationEntry& entry) {
  return std::string(kRemoteRegistrationTool) + " /s " + Quoted(entry.network_address) + " /p " +
         entry.network_protocol + " /a " + std::to_string(entry.authentication_level) + " " +
         " /nologo " + " /t " + Quoted(TypeLibraryPathOf(registration_file)) + " " +
         Quoted(registration_file);
}

std::string RemoteUnregistrationCommand(const std::string& registration_file) {
  return std::string(kRemoteRegistrationTool) + " /u " + Quoted(registration_file);
}

}  // namespace registration
