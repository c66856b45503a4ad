#pragma once
// One DDE conversation as a client (DDEML): connect to a service and topic, execute commands,
// request items in text form. Every transaction has a time-out, so a server that never answers
// cannot hold the caller; a conversation that cannot be opened makes every call fail.

#include <windows.h>
// After windows.h, whose types it uses.
#include <ddeml.h>

#include <optional>
#include <string>

namespace platform {

class DdeConversation {
 public:
  // Opens the conversation; connected() tells whether a server answered.
  DdeConversation(const std::string& service, const std::string& topic);
  ~DdeConversation();
  DdeConversation(const DdeConversation&) = delete;
  DdeConversation& operator=(const DdeConversation&) = delete;

  bool connected() const { return conversation_ != nullptr; }
  // True when the server took the command (acknowledged it positively) within the time.
  bool Execute(const std::string& command, DWORD timeout_ms);
  // The item's text (up to its first NUL), or nothing when the server refused it, did not
  // answer within the time, or there is no conversation.
  std::optional<std::string> Request(const std::string& item, DWORD timeout_ms);
  // The DDEML error of the last call that failed (DMLERR_...), 0 when none.
  UINT last_error() const { return last_error_; }

 private:
  HSZ Name(const std::string& text) const;

  DWORD instance_ = 0;
  HCONV conversation_ = nullptr;
  UINT last_error_ = 0;
};

// What a server said to one request.
struct DdeAnswer {
  bool connected = false;           // a server took the conversation
  std::optional<std::string> text;  // nothing when it refused or did not answer in time
};

// One request in a conversation of its own. Wine's Program Manager server answers only the
// first request of a conversation dependably: it refuses a later one every other time, and the
// transactions after such a refusal are answered out of step. A client that asks more than
// once therefore asks each time anew; commands may share a conversation before its request.
DdeAnswer RequestInOwnConversation(const std::string& service, const std::string& topic,
                                   const std::string& item, DWORD timeout_ms);

}  // namespace platform
