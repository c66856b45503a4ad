// Placeholder until the journal lands: logs nothing and answers failure.
#include "installer/platform/install_log_writer.h"

namespace platform {
struct InstallLogWriter::State {};
InstallLogWriter::InstallLogWriter() : state_(std::make_unique<State>()) {}
InstallLogWriter::~InstallLogWriter() = default;
long InstallLogWriter::Enable(const std::string&) { return 1; }
long InstallLogWriter::Disable() { return 0; }
long InstallLogWriter::NewAction(const std::string&, const std::string&) { return 0; }
long InstallLogWriter::CommitAction() { return 0; }
long InstallLogWriter::AbortAction() { return 0; }
long InstallLogWriter::AddActionNote(const std::string&) { return 0; }
long InstallLogWriter::LogNote(const std::string&) { return 0; }
long InstallLogWriter::LogWarning(const std::string&, const std::string&, const std::string&) { return 0; }
long InstallLogWriter::LogError(const std::string&, const std::string&, const std::string&) { return 0; }
bool InstallLogWriter::WithinAction() const { return false; }
InstallLogWriter& ProcessInstallLog() {
  static InstallLogWriter writer;
  return writer;
}
}  // namespace platform
