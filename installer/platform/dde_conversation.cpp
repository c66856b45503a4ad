/*
 * Runs one DDEML client conversation. The constructor sets up a DDEML instance and connects, the
 * transaction methods work on that connection, and the destructor takes both down again. A failed
 * call leaves its code in last_error_ instead of throwing, and a later success does not clear it.
 * Without a conversation a transaction returns at once, so the error from connecting stays
 * readable.
 */
#include "installer/platform/dde_conversation.h"

namespace platform {
namespace {

// A client takes no transactions from servers: nothing to answer.
HDDEDATA CALLBACK IgnoreServerCalls(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

// A string handle freed at the end of its scope.
class StringHandle {
 public:
  StringHandle(DWORD instance, HSZ handle) : instance_(instance), handle_(handle) {}
  ~StringHandle() {
    if (handle_) DdeFreeStringHandle(instance_, handle_);
  }
  StringHandle(const StringHandle&) = delete;
  StringHandle& operator=(const StringHandle&) = delete;
  HSZ get() const { return handle_; }

 private:
  DWORD instance_;
  HSZ handle_;
};

}  // namespace

DdeConversation::DdeConversation(const std::string& service, const std::string& topic) {
  if (DdeInitializeA(&instance_, IgnoreServerCalls, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
    // Zero keeps the destructor from uninitialising an instance that was never set up. With no
    // instance to ask, the error is set by hand.
    instance_ = 0;
    last_error_ = DMLERR_DLL_NOT_INITIALIZED;
    return;
  }
  // Both names are needed just for the connecting; they are freed on leaving the constructor,
  // while the instance still exists.
  StringHandle service_name(instance_, Name(service));
  StringHandle topic_name(instance_, Name(topic));
  if (!service_name.get() || !topic_name.get()) {
    last_error_ = DdeGetLastError(instance_);
    return;
  }
  conversation_ = DdeConnect(instance_, service_name.get(), topic_name.get(), nullptr);
  if (!conversation_) last_error_ = DdeGetLastError(instance_);
}

DdeConversation::~DdeConversation() {
  if (conversation_) DdeDisconnect(conversation_);
  if (instance_) DdeUninitialize(instance_);
}

HSZ DdeConversation::Name(const std::string& text) const {
  return DdeCreateStringHandleA(instance_, text.c_str(), CP_WINANSI);
}

bool DdeConversation::Execute(const std::string& command, DWORD timeout_ms) {
  if (!conversation_) return false;
  DWORD result = 0;
  // The command with its terminating zero, as servers expect.
  HDDEDATA done = DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(command.c_str())),
                                       static_cast<DWORD>(command.size() + 1), conversation_,
                                       nullptr, 0, XTYP_EXECUTE, timeout_ms, &result);
  if (!done) {
    last_error_ = DdeGetLastError(instance_);
    return false;
  }
  return true;
}

std::optional<std::string> DdeConversation::Request(const std::string& item, DWORD timeout_ms) {
  if (!conversation_) return std::nullopt;
  StringHandle item_name(instance_, Name(item));
  if (!item_name.get()) {
    last_error_ = DdeGetLastError(instance_);
    return std::nullopt;
  }
  DWORD result = 0;
  HDDEDATA data = DdeClientTransaction(nullptr, 0, conversation_, item_name.get(), CF_TEXT,
                                       XTYP_REQUEST, timeout_ms, &result);
  if (!data) {
    last_error_ = DdeGetLastError(instance_);
    return std::nullopt;
  }
  DWORD size = 0;
  std::optional<std::string> text;
  if (const BYTE* bytes = DdeAccessData(data, &size)) {
    std::string all(reinterpret_cast<const char*>(bytes), size);
    // The block may be longer than its text: "AB", a NUL and filler give "AB". Without a NUL, find
    // returns npos and the whole block is kept.
    text = all.substr(0, all.find('\0'));
    DdeUnaccessData(data);
  } else {
    last_error_ = DdeGetLastError(instance_);
  }
  // The client owns the data of a synchronous request, so it is freed whether or not it could be
  // read.
  DdeFreeDataHandle(data);
  return text;
}

DdeAnswer RequestInOwnConversation(const std::string& service, const std::string& topic,
                                   const std::string& item, DWORD timeout_ms) {
  DdeConversation conversation(service, topic);
  return {conversation.connected(), conversation.Request(item, timeout_ms)};
}

}  // namespace platform
