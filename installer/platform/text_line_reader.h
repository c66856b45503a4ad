#pragma once
// Reading a text file line by line, a block at a time, through the system's own file calls.

#include <windows.h>

#include <string>

#include "installer/platform/win_handles.h"

namespace platform {

// A line ends at CR LF, a lone CR or a lone LF; the last line needs no ending.
class TextLineReader {
 public:
  // Throws SetupError when the file cannot be opened for reading.
  explicit TextLineReader(const std::string& path);

  // The next line; false at the end of the file. Throws SetupError when reading fails.
  bool Next(std::string& line);

 private:
  bool NextChar(char& c);

  std::string path_;
  UniqueFile file_;
  char block_[4096];
  DWORD next_ = 0;
  DWORD filled_ = 0;
  // The last line ended in CR: a LF right after it belongs to that ending.
  bool skip_line_feed_ = false;
};

}  // namespace platform
