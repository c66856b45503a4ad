/*
 * Splits a file into lines in one forward pass: Next takes characters from NextChar, which refills
 * a 4096-byte block through ReadFile once the last one is used up.
 */
#include "installer/platform/text_line_reader.h"

#include "installer/platform/setup_error.h"

namespace platform {

TextLineReader::TextLineReader(const std::string& path)
    : path_(path),
      file_(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
  if (!file_) {
    const DWORD error = ::GetLastError();
    throw SetupError(kErrorFileNotFound, "The file \"" + path + "\" cannot be opened for reading",
                     error);
  }
}

bool TextLineReader::Next(std::string& line) {
  line.clear();
  char c;
  if (!NextChar(c)) return false;
  // After "a\r\nb" has given "a", the LF is dropped here and the next line starts at b. If the
  // file ends at that LF, no extra empty line is reported.
  if (skip_line_feed_ && c == '\n' && !NextChar(c)) return false;
  skip_line_feed_ = false;
  // c already holds a character, so a line end alone gives an empty line and true.
  do {
    if (c == '\r' || c == '\n') {
      skip_line_feed_ = c == '\r';
      return true;
    }
    line += c;
  } while (NextChar(c));
  return true;
}

bool TextLineReader::NextChar(char& c) {
  if (next_ == filled_) {
    DWORD got = 0;
    if (!::ReadFile(file_.get(), block_, sizeof block_, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      throw SetupError(kErrorFileNotFound, "The file \"" + path_ + "\" cannot be read", error);
    }
    next_ = 0;
    filled_ = got;
    if (got == 0) return false;
  }
  c = block_[next_++];
  return true;
}

}  // namespace platform
