#include "installer/registration/remote_server.h"

#include <windows.h>

#include "installer/platform/setup_error.h"
#include "installer/platform/setup_toolkit.h"
#include "installer/platform/windows_services.h"
#include "installer/session/install_log.h"
#include "installer/session/messages.h"
#include "installer/setupinfo/file_line_reader.h"
#include "installer/setupinfo/ini_file.h"

namespace registration {
namespace {

constexpr int kToolCannotRun = 469;
constexpr int kProtocolNotSupported = 906;
constexpr int kProtocolInvalid = 907;
constexpr int kProtocolCheckFailed = 908;

// RpcNetworkIsProtseqValidA's answers.
constexpr long kProtocolValid = 0;
constexpr long kRpcProtocolNotSupported = 1703;  // RPC_S_PROTSEQ_NOT_SUPPORTED
constexpr long kRpcInvalidProtocol = 1704;       // RPC_S_INVALID_RPC_PROTSEQ

// SyncShell's answer for a program that ran to its end.
constexpr long kRan = -1;
// The tool works out of sight.
constexpr int kHidden = SW_HIDE;

}  // namespace

bool ReadRemoteServerInfo(session::Session& session, const setupinfo::SetupInfoState& setup_info,
                          const std::string& section, int line_number, RegistrationEntry& entry) {
  std::string value = setupinfo::ReadIniValue(setup_info.setup_info_path, section,
                                              setupinfo::kRemoteKey + std::to_string(line_number));
  if (value.empty()) return false;
  // The parser writes to the entry only after the whole value has passed, so a malformed value
  // never leaves it half filled.
  if (!ParseRemoteServerValue(value, entry))
    setupinfo::EndWithInvalidLine(session, setup_info, section, value);
  return true;
}

std::optional<std::vector<ProtocolEntry>> ReadProtocolList(
    session::Session& session, const setupinfo::SetupInfoState& setup_info,
    const std::string& section) {
  std::vector<ProtocolEntry> protocols;
  for (int n = 1;; ++n) {
    std::string value = setupinfo::ReadIniValue(setup_info.setup_info_path, section,
                                                setupinfo::kProtocolKey + std::to_string(n));
    if (value.empty()) return protocols;
    std::optional<ProtocolEntry> protocol = ParseProtocolValue(value);
    if (!protocol) return std::nullopt;
    if (!IsUsableProtocolSequence(protocol->sequence))
      setupinfo::EndWithInvalidLine(session, setup_info, section, value);
    protocols.push_back(std::move(*protocol));
  }
}

bool IsProtocolAvailable(session::Session& session, RegistrationState& registration,
                         const std::string& sequence, const std::string& friendly_name) {
  long answer = kProtocolValid;
  try {
    answer = platform::Services().RpcNetworkIsProtseqValidA(sequence);
  } catch (const platform::SetupError&) {
  }
  const session::MessagePairs names{{"|1", sequence}, {"|2", friendly_name}};
  switch (answer) {
    case kProtocolValid:
      return true;
    case kRpcProtocolNotSupported:
      session::WriteLogNote(session, session::LoadMessage(kProtocolNotSupported, names));
      return false;
    case kRpcInvalidProtocol:
      session::WriteLogWarning(session, session::LoadMessage(kProtocolInvalid, names));
      return false;
    default:
      if (!registration.protocol_check_failure_told) {
        registration.protocol_check_failure_told = true;
        session::ShowLoggedWarning(session, session::LoadMessage(kProtocolCheckFailed),
                                   MB_OK | MB_ICONINFORMATION, session.setup_title);
      }
      return false;
  }
}

void RegisterRemoteServer(session::Session& session, RegistrationState& registration,
                          const setupinfo::SetupInfoState& setup_info, const std::string& path,
                          const RegistrationEntry& entry) {
  RegistrationEntry details = entry;
  GetRemoteServerDetails(session, registration, setup_info, path, details.network_address,
                         details.network_protocol);
  if (session.status_window) session.status_window->Refresh();
  if (platform::Toolkit().SyncShell(RemoteRegistrationCommand(path, details), kHidden) == kRan)
    return;
  session::ShowLoggedMessage(
      session, session::LoadMessage(kToolCannotRun, {{"|1", kRemoteRegistrationTool}}),
      MB_OK | MB_ICONEXCLAMATION, session.setup_title);
  session::QuitSetup(session, session.background, session::kExitFailure);
}

}  // namespace registration
