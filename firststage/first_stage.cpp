#include "firststage/first_stage.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace firststage {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<std::string> CommandWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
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
  bool replay = false, record = false;
  std::optional<std::string> response, transcript;
  for (const std::string& word : CommandWords(line)) {
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) return std::nullopt;
    std::string option = Lower(word.substr(1, 2));
    std::string file = word.size() > 3 ? word.substr(3) : "";
    bool& flag = option[0] == 's' ? replay : record;
    if ((option == "s" || option == "r") && word.size() == 2) {
      if (flag) return std::nullopt;
      flag = true;
    } else if (option == "f1" || option == "f2") {
      std::optional<std::string>& slot = option == "f1" ? response : transcript;
      if (slot || file.empty()) return std::nullopt;
      slot = file;
    } else {
      return std::nullopt;
    }
  }
  if (replay && record) return std::nullopt;
  if ((replay || record) != response.has_value()) return std::nullopt;
  if (transcript && !replay) return std::nullopt;
  FirstStageOptions options;
  if (replay) options.mode = FirstStageOptions::Mode::kReplay;
  if (record) options.mode = FirstStageOptions::Mode::kRecord;
  options.response_file = response.value_or("");
  options.transcript_file = transcript.value_or("");
  return options;
}

bool AsksForUnattendedRun(const std::string& line) {
  for (const std::string& word : CommandWords(line))
    if (Lower(word) == "/s" || Lower(word) == "-s") return true;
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
  if (on_machine->version && on_disk.version) return *on_machine->version < *on_disk.version;
  return on_machine->written < on_disk.written;
}

}  // namespace firststage
