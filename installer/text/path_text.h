#pragma once
// Path and text helpers that are plain values in, values out: taking paths apart, telling
// network paths, and turning the fixed buffers that Windows fills into ordinary text.
// Paths are ANSI text with the backslash as separator.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// The text without the blanks at its end (blanks only: tabs and other characters stay).
std::string WithoutTrailingBlanks(const std::string& text);

// The text without the blanks and tabs at its ends.
std::string_view BlanksTrimmed(std::string_view text);

// The text before its first NUL character; the whole text when it holds none.
std::string TextBeforeNul(const std::string& text);

// Ends the path with a backslash. A path whose last character, blanks aside, is already a
// backslash is left exactly as it is, blanks included; any other path loses its trailing
// blanks and gains one backslash ("" becomes "\"). A forward slash does not count.
void AddPathSeparator(std::string& path);

// True when the path begins with two separators, backslash or slash in any mix. A path of
// one separator and the empty path also answer true.
bool IsUncPath(const std::string& path);

// The \\server\share part of a network path; nothing for any other path and for a network
// path without a share. Only backslashes separate server, share and directory here.
std::optional<std::string> UncShareRoot(const std::string& path);

// What follows the last backslash or colon; empty for a path that ends in a backslash.
std::string FileNamePart(const std::string& path);

// The directory part of the path, without a trailing separator; forward slashes count as
// backslashes. "C:\DOC.TXT" and "C:\" give "C:". A path without a directory part gives the
// current directory, asked of current_directory only then.
std::string ParentDirectory(const std::string& path,
                            const std::function<std::string()>& current_directory);

// Texts compared without regard to letter case, as file names, keys and drive letters are.
bool SameIgnoringCase(std::string_view a, std::string_view b);
// Where part first occurs in text at or after from, letter case ignored; npos when nowhere.
// An empty part occurs at from (when from is within the text).
std::size_t FindIgnoringCase(std::string_view text, std::string_view part, std::size_t from = 0);
// True when text contains part anywhere, letter case ignored.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);
// True when the two paths name the same directory as typed: letter case and one trailing
// backslash of either are ignored ("C:\Apps" and "c:\APPS\").
bool SameDirectory(std::string_view a, std::string_view b);

// Replaces every double quote by an apostrophe; the length does not change.
void QuotesToApostrophes(std::string& text);

}  // namespace text
