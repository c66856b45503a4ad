#pragma once
// The first stage of setup (setup.exe): its own options and the command line it hands to the
// installer. These are the decisions with no Windows dependency; setup_main.cpp does the rest.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace firststage {

// What setup.exe was asked to do. Attended: a person answers the installer's dialogs.
// Replay (/answers <file>): the installer answers them from the response file; /transcript
// <file> names a transcript of what it answered. Record (/record <file>): a person's answers
// are written to the response file.
struct FirstStageOptions {
  enum class Mode { kAttended, kReplay, kRecord };
  Mode mode = Mode::kAttended;
  std::string response_file;
  std::string transcript_file;
};

// The options of setup.exe's command line (without the program name): "/answers <file>",
// "/transcript <file>" and "/record <file>", with "/" or "-", in any letter case and order,
// each at most once, its file the next word (in double quotes when it holds blanks:
// /answers "C:\My Answers\setup.ini"). No value for anything else: an unknown or repeated
// option, an option without its file (an option in its place counts as none), /answers
// together with /record, /transcript without /answers.
std::optional<FirstStageOptions> ParseFirstStageOptions(const std::string& line);

// The words of a command line: separated by blanks and tabs; a double quote starts a part that
// runs to the next one (or to the end) and may hold blanks; the quotes are dropped.
std::vector<std::string> CommandWords(const std::string& line);

// Whether the line holds the option /answers (or -answers), well formed or not: nobody is at
// the screen.
bool AsksForUnattendedRun(const std::string& line);

// One argument of the installer's command line: in double quotes when it holds a character
// that would end an unquoted token there (a blank, "-", "/"), as it is otherwise.
std::string InstallerArgument(const std::string& value);

// The installer's command line: its own path (always quoted), then the source directory, the
// temporary install log and the removal program.
std::string InstallerCommandLine(const std::string& installer_path,
                                 const std::string& source_directory,
                                 const std::string& temporary_log,
                                 const std::string& removal_program);

// What is known of one copy of a file: its version (the four 16-bit parts packed, most
// significant first) when it has one, and its last-write time (FILETIME units).
struct FileStamp {
  std::optional<std::uint64_t> version;
  std::uint64_t written = 0;
};

// Whether the copy on the machine (none: missing) must make way for the one on the disk:
// when it is missing, or older: a lower version when both have one, else an earlier
// last-write time.
bool IsReplacedBy(const std::optional<FileStamp>& on_machine, const FileStamp& on_disk);

}  // namespace firststage
