#pragma once
// A profile (INI) file parsed once, answering a question about one key as the system's
// GetPrivateProfileStringA answers it (Wine 8 set to Windows NT 4.0, asked from a test program:
// tests/installer/platform/profile_reader_differential_test.cpp holds the two to the same
// answers). Pure code: from the file's bytes to its sections and keys, and from a question and
// a buffer size to the bytes put in the buffer and the count returned.
//
// What the system's reader does, as it answers:
//  - A line is ended by CR, LF or CR LF; the last line needs no line break.
//  - Blanks are space, tab, vertical tab, form feed and Ctrl-Z (0x1A): they are taken off both
//    ends of section names, keys and values. A line whose first non-blank is '[' and that holds
//    a ']' after it is a section header: its name is what lies between the '[' and the last
//    ']'. Any other line with an '=' is a key, up to the first '=', and its value. Every other
//    line is ignored. No character starts a comment: ";a=1" is the key ";a".
//  - Lines before the first header are in the section with the empty name, which comes first.
//  - Names are compared without regard to the letter case of A-Z only (not of accented
//    letters). The first of two sections with the same name is the only one: the keys of the
//    second are never found. The first of two keys of one section with the same name wins.
//  - A name or a value ends at a NUL byte within it (blanks are taken off before that).
//  - The asked section and key lose their blanks at both ends, CR and LF included.
//  - A value (or default) of two characters or more that starts and ends with the same quote,
//    '"' or '\'', comes without them; see AnswerInto for how that meets a short buffer.
//  - A default loses its trailing spaces (not tabs or other blanks), all but the first
//    character; a null default is the empty one.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// One line of a profile file as the system's reader takes it (the rules above): a section
// header with its name, a key with its name and value (blanks taken off, cut at a NUL, letter
// case and quotes kept), or a line the reader passes over.
struct ProfileLine {
  enum class Kind { kSection, kKey, kIgnored } kind;
  std::string_view name;
  std::string_view value;
};

// Calls take with each line of the text, numbered from 1, as it stands: a line ends at CR LF,
// a lone CR or a lone LF; the last line needs no line break.
void ForEachTextLine(std::string_view text,
                     const std::function<void(int line_number, std::string_view line)>& take);

// Calls take with each line of the file, numbered from 1, taken apart as above.
void ForEachProfileLine(std::string_view bytes,
                        const std::function<void(int line_number, const ProfileLine& line)>& take);

class ProfileIndex {
 public:
  // Parses the whole file: bytes read as they are, one byte one character (files that begin
  // with a byte-order mark are not for this index: see HasByteOrderMark).
  explicit ProfileIndex(std::string_view bytes);

  // The value of the key as stored (blanks taken off, quotes kept), or null when the section or
  // the key is not there. The names are as asked: their blanks are taken off here.
  const std::string* Find(std::string_view section, std::string_view key) const;

 private:
  using Keys = std::unordered_map<std::string, std::string>;
  std::unordered_map<std::string, Keys> sections_;
};

// True for a value or default that the reader gives without its quotes (see above): two
// characters or more, starting and ending with the same quote, '"' or '\''.
bool IsQuoted(std::string_view text);

// True when the bytes begin with a byte-order mark (UTF-8 or UTF-16, either order): the
// system's reader converts such a file, which this index does not.
bool HasByteOrderMark(std::string_view bytes);

// What the reader writes for a found value (as Find gives it) or for a default (as
// DefaultText gives it) into a buffer of `size` bytes: at most size - 1 characters and a NUL,
// nothing at all when size is 0, and never a byte past the NUL. Returns the count of
// characters written before the NUL.
//
// A quoted text (see above) of n characters inside its quotes fills a buffer of n + 2 bytes or
// more; a smaller buffer gets at most n - 1 of them, as the system's reader cuts the closing
// quote's place first: n + 1 bytes give n - 1 characters, not n.
std::size_t AnswerInto(std::string_view text, char* buffer, std::size_t size);

// The default as the reader answers it: trailing spaces taken off but for the first
// character; a null default is the empty one.
std::string_view DefaultText(const char* fallback);

}  // namespace platform
