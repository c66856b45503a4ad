/*
 * Splits a command line into words at blanks and tabs and reads the options from them in one
 * left-to-right pass. Words are kept as offsets into the arguments, so that a path spread over
 * several words can be cut out with its inner blanks unchanged. An option that takes a value moves
 * the loop index past it, and a failed check gives up the whole parse with nullopt.
 */
#include "removal/removal_command_line.h"

#include <charconv>
#include <vector>

namespace removal {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct Word {
  std::size_t start;
  std::size_t end;
};

std::vector<Word> WordsOf(std::string_view text) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i == text.size()) break;
    std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    words.push_back({start, i});
  }
  return words;
}

// "-n", "-e", "-f", "-w" or "-q" in either case; the option letter, else 0.
char OptionLetter(std::string_view word) {
  if (word.size() != 2 || (word[0] != '-' && word[0] != '/')) return 0;
  // Setting bit 0x20 turns an ASCII capital into its small letter: N is 0x4E and becomes 0x6E, n.
  char letter = static_cast<char>(word[1] | 0x20);
  return std::string_view("nefwq").find(letter) != std::string_view::npos ? letter : 0;
}

template <typename Number>
std::optional<Number> Decimal(std::string_view text) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole word: 12x stops from_chars early and is refused, as are an
  // empty word and a value too large for the type.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string_view ArgumentsOf(std::string_view command_line) {
  std::size_t i = 0;
  while (i < command_line.size() && IsBlank(command_line[i])) ++i;
  if (i < command_line.size() && command_line[i] == '"') {
    std::size_t close = command_line.find('"', i + 1);
    // Without a closing quote the rest of the line belongs to the program name and no arguments
    // remain.
    i = close == std::string_view::npos ? command_line.size() : close + 1;
  } else {
    while (i < command_line.size() && !IsBlank(command_line[i])) ++i;
  }
  return command_line.substr(i);
}

std::optional<RemovalOptions> ParseRemovalArguments(std::string_view arguments) {
  std::vector<Word> words = WordsOf(arguments);
  auto text = [&](std::size_t n) {
    return arguments.substr(words[n].start, words[n].end - words[n].start);
  };
  RemovalOptions options;
  bool seen_log = false, seen_level = false, seen_rollback = false, seen_wait = false;
  for (std::size_t n = 0; n < words.size(); ++n) {
    switch (OptionLetter(text(n))) {
      case 'n': {
        // For -n C:\My App\log.txt -q the path words are 1 and 2, so first is 1 and last ends at
        // 2. If an option or the end follows directly, last stays at n, below first.
        std::size_t first = n + 1, last = n;
        while (last + 1 < words.size() && !OptionLetter(text(last + 1))) ++last;
        if (seen_log || last < first) return std::nullopt;
        std::string_view path =
            arguments.substr(words[first].start, words[last].end - words[first].start);
        if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
          path = path.substr(1, path.size() - 2);
        }
        if (path.empty()) return std::nullopt;
        options.log_path = std::string(path);
        seen_log = true;
        n = last;
        break;
      }
      case 'e': {
        if (seen_level || n + 1 >= words.size()) return std::nullopt;
        std::optional<int> level = Decimal<int>(text(++n));
        if (!level || *level < 1 || *level > 3) return std::nullopt;
        options.error_level = level;
        seen_level = true;
        break;
      }
      case 'f':
        if (seen_rollback) return std::nullopt;
        seen_rollback = true;
        break;
      case 'w': {
        if (seen_wait || n + 1 >= words.size()) return std::nullopt;
        options.wait_for_process = Decimal<std::uint32_t>(text(++n));
        if (!options.wait_for_process) return std::nullopt;
        seen_wait = true;
        break;
      }
      case 'q':
        if (options.quiet) return std::nullopt;
        options.quiet = true;
        break;
      default: return std::nullopt;
    }
  }
  // -e and -f may come in either order but only together, so this can be checked only after the
  // last word.
  if (!seen_log || seen_level != seen_rollback) return std::nullopt;
  return options;
}

}  // namespace removal
