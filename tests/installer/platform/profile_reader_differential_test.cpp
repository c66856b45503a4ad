// The indexed profile reader against the system's own: the same questions through
// ::GetPrivateProfileStringA and through the indexed reader must give the same count and the
// same bytes in the buffer, over a corpus of tricky files (profile_corpus/, each file showing
// one trick), over files that change or go away during the run, and after writes through the
// services table's writer.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "installer/platform/indexed_profile_reader.h"
#include "installer/platform/windows_services.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::TempDirectory;

// Where the committed corpus is, through drive Z:.
const std::string kCorpus = PROFILE_CORPUS_DIR;

constexpr char kUntouched = '\x5a';

#ifdef PROFILE_STAMPS_BY_OPENING
// The whole test again, with file stamps asked as Windows NT 3.51 asks them.
class StampsByOpening : public testing::Environment {
  void SetUp() override { platform::AskFileStampsByOpening(true); }
};
testing::Environment* const stamps_by_opening =
    testing::AddGlobalTestEnvironment(new StampsByOpening);
#endif

struct Answer {
  DWORD count;
  std::string bytes;  // the whole buffer and a guard after it
  bool operator==(const Answer&) const = default;
};

std::string Shown(const std::string& bytes) {
  std::string shown;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char hex[8];
      wsprintfA(hex, "\\x%02x", c);
      shown += hex;
    }
  }
  // The guard bytes after the answer tell nothing.
  while (shown.size() > 1 && shown.back() == kUntouched && shown[shown.size() - 2] == kUntouched)
    shown.pop_back();
  return shown.size() > 400 ? shown.substr(0, 400) + "..." : shown;
}

void PrintTo(const Answer& answer, std::ostream* out) {
  *out << answer.count << " '" << Shown(answer.bytes) << "'";
}

template <typename Reader>
Answer Ask(Reader&& read, const char* section, const char* key, const char* fallback, DWORD size,
           const std::string& file) {
  std::string buffer(size + 8, kUntouched);
  DWORD count = read(section, key, fallback, buffer.data(), size, file.c_str());
  return {count, buffer};
}

Answer AskSystem(const char* section, const char* key, const char* fallback, DWORD size,
                 const std::string& file) {
  return Ask(::GetPrivateProfileStringA, section, key, fallback, size, file);
}

Answer AskIndexed(const char* section, const char* key, const char* fallback, DWORD size,
                  const std::string& file) {
  return Ask(platform::IndexedGetPrivateProfileString, section, key, fallback, size, file);
}

Answer AskServices(const char* section, const char* key, const char* fallback, DWORD size,
                   const std::string& file) {
  return Ask(platform::Services().GetPrivateProfileStringA, section, key, fallback, size, file);
}

// The question, for a failure's message.
std::string Question(const char* section, const char* key, const char* fallback, DWORD size) {
  auto text = [](const char* s) { return s ? "'" + Shown(s) + "'" : std::string("null"); };
  return "section " + text(section) + ", key " + text(key) + ", default " + text(fallback) +
         ", size " + std::to_string(size);
}

// Every size that can tell the readers apart, around the length of the whole answer.
std::vector<DWORD> SizesAround(DWORD length) {
  std::set<DWORD> sizes = {0, 1, 2, 3, 4, 255, length + 1, length + 2, length + 3, 80000};
  if (length > 0) sizes.insert(length);
  if (length > 1) sizes.insert(length - 1);
  return {sizes.begin(), sizes.end()};
}

// Asks one question of both readers with every size that can tell them apart.
void ExpectSameAnswers(const std::string& file, const char* section, const char* key,
                       const std::vector<const char*>& fallbacks) {
  for (const char* fallback : fallbacks) {
    Answer whole = AskSystem(section, key, fallback, 80000, file);
    for (DWORD size : SizesAround(whole.count)) {
      Answer system = AskSystem(section, key, fallback, size, file);
      Answer indexed = AskIndexed(section, key, fallback, size, file);
      ASSERT_EQ(indexed, system) << file << ": " << Question(section, key, fallback, size);
    }
  }
}

// Defaults: none, a plain one, one with trailing blanks, quoted ones and blanks only.
const std::vector<const char*> kFallbacks = {nullptr, "", "Dflt", "dflt  ", "\"q d\"", "  ",
                                             "'x"};

// The names that appear in a file, roughly as a reader might take them, and some that do not.
struct Names {
  std::vector<std::string> sections;
  std::vector<std::string> keys;
};

Names NamesIn(const std::string& bytes) {
  std::set<std::string> sections = {"", "Missing", "S"};
  std::set<std::string> keys = {"", "nokey", "k"};
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    std::size_t open = line.find('[');
    std::size_t close = line.rfind(']');
    if (open != std::string::npos && close != std::string::npos && close > open) {
      sections.insert(line.substr(open + 1, close - open - 1));
      sections.insert(line.substr(open + 1, line.find(']', open) - open - 1));
    }
    std::size_t equals = line.find('=');
    if (equals != std::string::npos) keys.insert(line.substr(0, equals));
    if (equals == std::string::npos && !line.empty()) keys.insert(line);
  }
  // A question is a C string.
  auto c_strings = [](const std::set<std::string>& names) {
    std::set<std::string> all;
    for (const std::string& name : names) all.insert(name.substr(0, name.find('\0')));
    return std::vector<std::string>(all.begin(), all.end());
  };
  return {c_strings(sections), c_strings(keys)};
}

std::string Upper(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

std::string Lower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

class CorpusFile : public testing::TestWithParam<const char*> {};

// Every section and key that appears, with others that do not, asked of both readers with
// every default; then each in other letter cases and with blanks around.
TEST_P(CorpusFile, BothReadersGiveTheSameAnswers) {
  TempDirectory dir;
  const std::string file = dir / GetParam();
  ASSERT_TRUE(CopyFileA((kCorpus + GetParam()).c_str(), file.c_str(), FALSE)) << GetParam();
  const Names names = NamesIn(testing_support::ReadFileBytes(file));
  const std::vector<const char*> one_fallback = {"Dflt"};
  for (const std::string& section : names.sections)
    for (const std::string& key : names.keys) {
      ExpectSameAnswers(file, section.c_str(), key.c_str(), kFallbacks);
      ExpectSameAnswers(file, Upper(section).c_str(), Lower(key).c_str(), one_fallback);
      ExpectSameAnswers(file, Lower(section).c_str(), Upper(key).c_str(), one_fallback);
      ExpectSameAnswers(file, (" " + section + "\t").c_str(), ("\t " + key + " ").c_str(),
                        one_fallback);
      if (HasFatalFailure()) return;
    }
  // The lists, which the indexed reader hands to the system's reader.
  for (const std::string& section : names.sections) {
    ExpectSameAnswers(file, section.c_str(), nullptr, one_fallback);
    if (HasFatalFailure()) return;
  }
  ExpectSameAnswers(file, nullptr, nullptr, one_fallback);
  ExpectSameAnswers(file, nullptr, "k", one_fallback);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusFile,
    testing::Values("crlf.ini", "bare_lf.ini", "bare_cr.ini", "mixed_line_breaks.ini",
                    "no_last_line_break.ini", "letter_case.ini", "duplicate_keys.ini",
                    "duplicate_sections.ini", "blanks.ini", "quotes.ini", "comments.ini",
                    "no_equals.ini", "before_sections.ini", "empty_values.ini", "headers.ini",
                    "long_lines.ini", "nul_bytes.ini", "utf8_bom.ini", "utf16_bom.ini",
                    "utf16_without_bom.ini", "empty.ini", "ctrl_z_end.ini", "high_bytes.ini",
                    "setup_lst.ini"),
    [](const testing::TestParamInfo<const char*>& info) {
      std::string name = info.param;
      name = name.substr(0, name.find('.'));
      return name;
    });

TEST(CorpusFiles, AreEveryOneTheTestAsks) {
  std::vector<std::string> found;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((kCorpus + "*").c_str(), &entry);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) found.push_back(entry.cFileName);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  EXPECT_EQ(found.size(), 24u) << "a corpus file that the test does not ask about";
}

// The key asked of a changing file, both readers answering the same.
void ExpectSame(const std::string& file, const char* section = "S", const char* key = "k") {
  for (DWORD size : {1u, 2u, 255u}) {
    Answer system = AskSystem(section, key, "gone", size, file);
    EXPECT_EQ(AskIndexed(section, key, "gone", size, file), system) << file << " size " << size;
    EXPECT_EQ(AskServices(section, key, "gone", size, file), system) << file << " size " << size;
  }
}

FILETIME WrittenTime(const std::string& file) {
  platform::UniqueFile handle(CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
  FILETIME written{};
  GetFileTime(handle.get(), nullptr, nullptr, &written);
  return written;
}

void SetWrittenTime(const std::string& file, FILETIME written) {
  platform::UniqueFile handle(CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(SetFileTime(handle.get(), nullptr, nullptr, &written));
}

FILETIME Later(FILETIME time, unsigned seconds) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  value.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000u;
  return {value.LowPart, value.HighPart};
}

TEST(ChangingFile, SameSizeNewContentAndTimeIsReadAgain) {
  TempDirectory dir;
  const std::string file = dir / "change.ini";
  testing_support::WriteFileBytes(file, "[S]\r\nk=first\r\n");
  ExpectSame(file);
  const FILETIME before = WrittenTime(file);
  testing_support::WriteFileBytes(file, "[S]\r\nk=again\r\n");
  SetWrittenTime(file, Later(before, 60));
  ExpectSame(file);
  EXPECT_EQ(AskIndexed("S", "k", "", 255, file).bytes.substr(0, 6), std::string("again\0", 6));
}

TEST(ChangingFile, NewSizeIsReadAgain) {
  TempDirectory dir;
  const std::string file = dir / "grow.ini";
  testing_support::WriteFileBytes(file, "[S]\r\nk=short\r\n");
  ExpectSame(file);
  const FILETIME before = WrittenTime(file);
  testing_support::WriteFileBytes(file, "[S]\r\nk=much longer now\r\nj=2\r\n");
  // Even with the time it had: the size tells.
  SetWrittenTime(file, before);
  ExpectSame(file);
  ExpectSame(file, "S", "j");
  EXPECT_EQ(AskIndexed("S", "j", "", 255, file).count, 1u);
}

TEST(ChangingFile, DeletedFileAnswersAsMissingAndComesBack) {
  TempDirectory dir;
  const std::string file = dir / "gone.ini";
  testing_support::WriteFileBytes(file, "[S]\r\nk=here\r\n");
  ExpectSame(file);
  ASSERT_TRUE(DeleteFileA(file.c_str()));
  ExpectSame(file);
  EXPECT_EQ(AskIndexed("S", "k", "gone", 255, file).count, 4u);
  testing_support::WriteFileBytes(file, "[S]\r\nk=back again\r\n");
  ExpectSame(file);
}

// A file that another handle holds shut cannot be read: before the reader has a copy of it, it
// answers as a missing file, as the system's reader does. Where the reader has a copy already
// and the file's size and time have not changed, the indexed reader answers from that copy
// (it asks the size and time without opening the file), while the system's reader gives the
// default: the one known difference, kept for speed (indexed_profile_reader.h). Where stamps
// are asked through a handle (Windows NT 3.51), the indexed reader gives the default too.
TEST(ChangingFile, FileHeldShutByAnotherHandle) {
  TempDirectory dir;
  const std::string file = dir / "held.ini";
  testing_support::WriteFileBytes(file, "[S]\r\nk=held\r\n");
  {
    platform::UniqueFile held(
        CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    ExpectSame(file);
  }
  ExpectSame(file);
  platform::UniqueFile held(
      CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
#ifdef PROFILE_STAMPS_BY_OPENING
  ExpectSame(file);
#else
  EXPECT_EQ(AskSystem("S", "k", "gone", 255, file).count, 4u);
  EXPECT_EQ(AskIndexed("S", "k", "gone", 255, file).bytes.substr(0, 5), std::string("held\0", 5));
#endif
}

TEST(ChangingFile, FolderAndMissingFolderAnswerAsMissingFiles) {
  TempDirectory dir;
  ExpectSame(dir / "");
  ExpectSame(dir.path().substr(0, dir.path().size() - 1));
  ExpectSame(dir / "no folder\\no file.ini");
}

// A write through the services table's writer, then a read: never the copy from before, even
// when the file's size and time come out as they were (FAT's two-second steps).
TEST(ServicesWriter, ReadAfterWriteAnswersTheWrittenValue) {
  TempDirectory dir;
  const std::string file = dir / "written.ini";
  testing_support::WriteFileBytes(file, "[S]\r\nk=1\r\n");
  ExpectSame(file);
  const FILETIME before = WrittenTime(file);
  ASSERT_TRUE(platform::Services().WritePrivateProfileStringA("S", "k", "2", file.c_str()));
  SetWrittenTime(file, before);
  ExpectSame(file);
  EXPECT_EQ(AskServices("S", "k", "", 255, file).bytes.substr(0, 2), std::string("2\0", 2));
  // A new key and a new section, written through a path in other letters.
  std::string other_case = file;
  CharUpperBuffA(other_case.data(), static_cast<DWORD>(other_case.size()));
  ASSERT_TRUE(platform::Services().WritePrivateProfileStringA("T", "new", "value", other_case.c_str()));
  ExpectSame(file, "T", "new");
  // A deleted key and a deleted section.
  ASSERT_TRUE(platform::Services().WritePrivateProfileStringA("S", "k", nullptr, file.c_str()));
  ExpectSame(file);
  ASSERT_TRUE(platform::Services().WritePrivateProfileStringA("T", nullptr, nullptr, file.c_str()));
  ExpectSame(file, "T", "new");
}

TEST(ServicesWriter, WritesAFileThatWasMissing) {
  TempDirectory dir;
  const std::string file = dir / "new.ini";
  ExpectSame(file);
  ASSERT_TRUE(platform::Services().WritePrivateProfileStringA("S", "k", "made", file.c_str()));
  ExpectSame(file);
}

// A copy made onto a profile file keeps the copied file's time: with the same size and time as
// the copy the reader kept, only ForgetProfileFile tells it.
TEST(ForgetProfileFile, CopyOntoTheFileWithTheSameSizeAndTime) {
  TempDirectory dir;
  const std::string file = dir / "target.ini";
  const std::string source = dir / "source.ini";
  testing_support::WriteFileBytes(file, "[S]\r\nk=old\r\n");
  ExpectSame(file);
  testing_support::WriteFileBytes(source, "[S]\r\nk=new\r\n");
  SetWrittenTime(source, WrittenTime(file));
  ASSERT_TRUE(CopyFileA(source.c_str(), file.c_str(), FALSE));
  platform::ForgetProfileFile(file);
  ExpectSame(file);
}

// What the indexed reader hands to the system's reader: a file without a path, found in the
// Windows directory.
TEST(HandedToTheSystem, FileWithoutAPathIsTheWindowsDirectorys) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string file = std::string(windows) + "\\profile_reader_test.ini";
  testing_support::WriteFileBytes(file, "[S]\r\nk=in windows\r\n");
  ExpectSame("profile_reader_test.ini");
  ExpectSame("PROFILE_READER_TEST.INI");
  DeleteFileA(file.c_str());
}

// A write through the table's writer by a bare name drops the copy read by the full path in
// the Windows directory.
TEST(ServicesWriter, BareNameWriteDropsTheWindowsDirectorysCopy) {
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string file = std::string(windows) + "\\profile_writer_test.ini";
  testing_support::WriteFileBytes(file, "[S]\r\nk=1\r\n");
  ExpectSame(file);
  const FILETIME before = WrittenTime(file);
  ASSERT_TRUE(platform::Services().WritePrivateProfileStringA("S", "k", "2",
                                                              "profile_writer_test.ini"));
  SetWrittenTime(file, before);
  ExpectSame(file);
  EXPECT_EQ(AskIndexed("S", "k", "", 255, file).bytes.substr(0, 2), std::string("2\0", 2));
  DeleteFileA(file.c_str());
}

// A replaced reader still serves every caller of the table.
TEST(ServicesTable, ReaderCanBeReplaced) {
  platform::Replaced<&platform::WindowsServices::GetPrivateProfileStringA> replaced(
      [](LPCSTR, LPCSTR, LPCSTR, LPSTR buffer, DWORD, LPCSTR) -> DWORD {
        lstrcpyA(buffer, "x");
        return 1;
      });
  EXPECT_EQ(AskServices("S", "k", "", 255, "C:\\none.ini").count, 1u);
}

}  // namespace
