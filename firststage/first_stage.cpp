/*
 * Turns setup.exe's command line into checked options, builds the line that starts the installer,
 * and decides whether a file on the machine gives way to the disk's. Parsing first splits the line
 * into words, then reads them as pairs of option and file. The test for an unattended run shares
 * the splitting but skips the pairing, so it still answers for a line that does not parse.
 */
#include "firststage/first_stage.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace firststage {
namespace {

std::string Lower(std::string text) {
  // The cast keeps characters above 127 from reaching tolower as negative values, which it does
  // not accept.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// setup.exe's options; each is followed by its file.
enum class Option { kAnswers, kTranscript, kRecord };

// The option a word names: "/" or "-", then its name in any letter case.
std::optional<Option> OptionNamedBy(const std::string& word) {
  // The length test comes first because a quoted empty word has no first character to compare.
  if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) return std::nullopt;
  const std::string name = Lower(word.substr(1));
  if (name == "answers") return Option::kAnswers;
  if (name == "transcript") return Option::kTranscript;
  if (name == "record") return Option::kRecord;
  return std::nullopt;
}

}  // namespace

std::vector<std::string> CommandWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      // Even "" starts a word, so an empty argument is kept; a"b c"d gives the single word ab cd.
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

std::optional<FirstStageOptions> ParseFirstStageOptions(const std::string& line) {
  // A quote that is never closed leaves a file name unfinished.
  if (std::count(line.begin(), line.end(), '"') % 2 != 0) return std::nullopt;
  const std::vector<std::string> words = CommandWords(line);
  std::optional<std::string> answers, transcript, record;
  for (std::size_t at = 0; at < words.size(); at += 2) {
    const std::optional<Option> option = OptionNamedBy(words[at]);
    if (!option) return std::nullopt;
    std::optional<std::string>& file = *option == Option::kAnswers      ? answers
                                       : *option == Option::kTranscript ? transcript
                                                                        : record;
    // A path such as /data passes as a file, but one called -record reads as an option and is
    // refused.
    const bool file_follows = at + 1 < words.size() && !words[at + 1].empty() &&
                              !OptionNamedBy(words[at + 1]);
    if (file || !file_follows) return std::nullopt;
    file = words[at + 1];
  }
  if (answers && record) return std::nullopt;
  if (transcript && !answers) return std::nullopt;
  FirstStageOptions options;
  if (answers) options.mode = FirstStageOptions::Mode::kReplay;
  if (record) options.mode = FirstStageOptions::Mode::kRecord;
  // At most one of the two is set by now, so one field serves both modes.
  options.response_file = answers ? *answers : record.value_or("");
  options.transcript_file = transcript.value_or("");
  return options;
}

bool AsksForUnattendedRun(const std::string& line) {
  // Position does not matter here: "/record /answers" counts, though it does not parse.
  for (const std::string& word : CommandWords(line))
    if (OptionNamedBy(word) == Option::kAnswers) return true;
  return false;
}

std::string InstallerArgument(const std::string& value) {
  if (value.find_first_of(" -/") == std::string::npos) return value;
  return "\"" + value + "\"";
}

std::string InstallerCommandLine(const std::string& installer_path,
                                 const std::string& source_directory,
                                 const std::string& temporary_log,
                                 const std::string& removal_program) {
  return "\"" + installer_path + "\" " + InstallerArgument(source_directory) + " " +
         InstallerArgument(temporary_log) + " " + InstallerArgument(removal_program);
}

bool IsReplacedBy(const std::optional<FileStamp>& on_machine, const FileStamp& on_disk) {
  if (!on_machine) return true;
  // Equal versions keep the machine's copy whatever the times say; times decide only when either
  // side lacks a version.
  if (on_machine->version && on_disk.version) return *on_machine->version < *on_disk.version;
  return on_machine->written < on_disk.written;
}

}  // namespace firststage
