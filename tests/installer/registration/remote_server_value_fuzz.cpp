// A "Remote" key's value and a "Protocol" key's value on any bytes. Besides the sanitizers'
// own findings, a broken promise aborts: the address and protocol of a value read each stay
// one word of the tool's command line, which nothing of theirs can end early, and a protocol
// key read gives back its parts around the first comma.

#include <cstdint>
#include <optional>
#include <string>

#include "installer/registration/remote_server_value.h"
#include "tests/support/fuzz_promise.h"

namespace {

using fuzzing::Require;

// What would end a word of the tool's command line early, or join it to the next: a quote, a
// blank, and (for the quoted address) a backslash right before its closing quote, which a
// program's start-up code takes for a quote of the word.
bool StaysOneWord(const std::string& word, bool quoted) {
  return word.find_first_of("\" \t") == std::string::npos &&
         !(quoted && !word.empty() && word.back() == '\\');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);

  registration::RegistrationEntry entry;
  entry.network_address = "kept";
  if (registration::ParseRemoteServerValue(value, entry)) {
    Require(entry.authentication_level >= 0 && entry.authentication_level <= 6,
            "the level is a digit from 0 to 6");
    Require(StaysOneWord(entry.network_address, true), "the address stays in its quotes");
    Require(StaysOneWord(entry.network_protocol, false) &&
                entry.network_protocol.find('/') == std::string::npos,
            "the protocol is one word, and no option");
  } else {
    Require(entry.network_address == "kept", "a refused value leaves the entry as it was");
  }

  if (std::optional<registration::ProtocolEntry> protocol =
          registration::ParseProtocolValue(value)) {
    Require(!protocol->sequence.empty() && !protocol->friendly_name.empty(),
            "neither part of a protocol key is empty");
    Require(protocol->sequence.find(',') == std::string::npos, "the sequence ends at a comma");
    Require(protocol->sequence + "," + protocol->friendly_name == value,
            "the parts make the value again");
  }
  return 0;
}
