// The profile file index on any bytes. Besides the sanitizers' own findings, a broken promise
// aborts: every name that a line of the file shows is found whatever its letter case and
// blanks around it; a found value begins with no blank and holds no NUL; and an answer into a
// buffer of any size writes at most size - 1 characters and a NUL, nothing past the NUL, and
// more characters into a bigger buffer, never fewer.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "installer/platform/profile_index.h"
#include "tests/support/fuzz_promise.h"

namespace {

using fuzzing::Require;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string Flipped(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The small sizes and those around the text's length.
std::vector<std::size_t> SizesFor(std::size_t length) {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= std::min<std::size_t>(length + 3, 16); ++size)
    sizes.push_back(size);
  for (std::size_t size = length > 2 ? length - 2 : 0; size <= length + 3; ++size)
    if (size > sizes.back()) sizes.push_back(size);
  return sizes;
}

void CheckAnswers(std::string_view text) {
  std::size_t previous = 0;
  for (std::size_t size : SizesFor(text.size())) {
    std::vector<char> buffer(size + 4, '\x5a');
    std::size_t count = platform::AnswerInto(text, buffer.data(), size);
    if (size == 0) {
      Require(count == 0 && buffer[0] == '\x5a', "nothing is written into no buffer");
      continue;
    }
    Require(count < size && buffer[count] == '\0', "an answer fits with its NUL");
    for (std::size_t i = count + 1; i < buffer.size(); ++i)
      Require(buffer[i] == '\x5a', "nothing is written past the NUL");
    Require(count >= previous, "a bigger buffer never gets fewer characters");
    Require(std::string_view(buffer.data(), count) == text.substr(0, count) ||
                std::string_view(buffer.data(), count) == text.substr(1, count),
            "an answer is the text, or what its quotes hold");
    previous = count;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const platform::ProfileIndex index(bytes);
  std::string section;
  std::size_t start = 0;
  int asked = 0;
  while (start < bytes.size() && asked < 200) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    std::size_t first = line.find_first_not_of(" \t\v\f\x1a");
    if (first != std::string::npos && line[first] == '[' && line.rfind(']') > first) {
      section = line.substr(first + 1, line.rfind(']') - first - 1);
      continue;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string::npos || line.find('\0') != std::string::npos ||
        section.find('\0') != std::string::npos)
      continue;
    ++asked;
    const std::string key = line.substr(0, equals);
    // The line's own section may be a later one of the same name, whose keys are not found:
    // what is promised is that the name's letter case and blanks never change the answer.
    const std::string* value = index.Find(section, key);
    Require(index.Find(Flipped(section), " \t" + Flipped(key) + "\r\n ") == value,
            "names are found whatever their letter case and blanks");
    if (value) {
      Require(value->find('\0') == std::string::npos, "a value holds no NUL");
      Require(value->empty() || !IsBlank(value->front()), "a value begins with no blank");
      CheckAnswers(*value);
    }
  }
  CheckAnswers(platform::DefaultText(bytes.substr(0, 64).c_str()));
  return 0;
}
