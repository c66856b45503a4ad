#pragma once
// The recording Program Manager server (bin/recording_progman.exe; its arguments are described
// in tests/support/recording_progman.cpp), started for a test and ended with it.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace testing_support {

// The lines of a text file whose lines end with CR LF; none when it is not there.
std::vector<std::string> LinesOf(const std::string& path);

class RecordingServer {
 public:
  // Started with --record, --conversations and --ready files of its own, then the arguments;
  // back once the server is ready.
  explicit RecordingServer(const std::vector<std::string>& arguments = {});
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;
  ~RecordingServer();

  // Each command executed, and "REQUEST <item>" for each request, in order.
  std::vector<std::string> Records() const { return LinesOf(record_path()); }
  // The conversation's course once it is expected to be over: the client's last terminate may
  // still be on its way when the call has come back.
  std::vector<std::string> ConversationsOnceClosed() const;

 private:
  std::string record_path() const { return directory_ / "record.txt"; }
  std::string conversations_path() const { return directory_ / "conversations.txt"; }
  std::string ready_path() const { return directory_ / "ready.txt"; }

  TempDirectory directory_;
  PROCESS_INFORMATION process_{};
};

}  // namespace testing_support
