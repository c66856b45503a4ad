#include "tests/support/recording_server.h"

#include <gtest/gtest.h>

namespace testing_support {

std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines;
  if (!FileExists(path)) return lines;
  std::string bytes = ReadFileBytes(path);
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

RecordingServer::RecordingServer(const std::vector<std::string>& arguments) {
  std::string command_line = "\"" + BuildOutputPath("bin/recording_progman.exe") +
                             "\" --record \"" + record_path() + "\" --conversations \"" +
                             conversations_path() + "\" --ready \"" + ready_path() + "\"";
  for (const std::string& argument : arguments) command_line += " \"" + argument + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!::CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_)) {
    ADD_FAILURE() << "cannot start " << command_line << ", error " << ::GetLastError();
    return;
  }
  for (int wait = 0; wait < 600 && !FileExists(ready_path()); ++wait) ::Sleep(50);
  EXPECT_TRUE(FileExists(ready_path())) << "the recording server did not get ready";
}

RecordingServer::~RecordingServer() {
  if (!process_.hProcess) return;
  ::PostThreadMessageA(process_.dwThreadId, WM_QUIT, 0, 0);
  if (::WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0)
    ::TerminateProcess(process_.hProcess, 1);
  ::CloseHandle(process_.hThread);
  ::CloseHandle(process_.hProcess);
}

std::vector<std::string> RecordingServer::ConversationsOnceClosed() const {
  std::vector<std::string> lines = LinesOf(conversations_path());
  for (int wait = 0; wait < 100 && !lines.empty() && lines.back() != "CLOSE"; ++wait) {
    ::Sleep(50);
    lines = LinesOf(conversations_path());
  }
  return lines;
}

}  // namespace testing_support
