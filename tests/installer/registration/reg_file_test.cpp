// Reading what a registry file will change: the forms real files use, every way a file is
// refused with the line it is refused at, and the product's own registry files.

#include "installer/registration/reg_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

namespace registration {
namespace {

using namespace std::string_literals;

// Each key as "hive|path|value,value", the default value shown as (default).
std::vector<std::string> Described(const RegFileChanges& changes) {
  // Keys keep the order in which they stand in `changes.keys`, so comparing the result with a list
  // checks order and count as well as names. A key without values still ends in a bar, as in
  // "HKEY_USERS|.DEFAULT|", and an empty path leaves two bars together, as in
  // "HKEY_CURRENT_USER||AtTheHive". Deleted keys do not appear here and have to be compared
  // separately.
  std::vector<std::string> keys;
  for (const RegFileKey& key : changes.keys) {
    std::string text = key.hive + "|" + key.path + "|";
    // The default value is the one whose name is empty. Names are joined without escaping, so a
    // comma inside a name would look like two values.
    for (std::size_t i = 0; i < key.values.size(); ++i)
      text += (i ? "," : "") + (key.values[i].empty() ? std::string("(default)") : key.values[i]);
    keys.push_back(text);
  }
  return keys;
}

// For input that must be accepted. A refusal is reported with its line and reason, and empty
// changes are returned, so the caller goes on to its own comparisons instead of `std::get`
// throwing on the wrong alternative.
RegFileChanges Parsed(const std::string& bytes) {
  std::variant<RegFileChanges, RegFileError> result = ParseRegFile(bytes);
  if (const RegFileError* error = std::get_if<RegFileError>(&result)) {
    ADD_FAILURE() << "line " << error->line << ": " << error->reason;
    return {};
  }
  return std::get<RegFileChanges>(result);
}

struct ReadCase {
  const char* what;
  std::string bytes;
  // In the form `Described` gives, in the order in which the keys are first named.
  std::vector<std::string> keys;
  // Cases that leave this out still have it compared, so they assert that the file deletes
  // nothing.
  std::vector<std::string> deleted_keys = {};
};

TEST(ParseRegFileTest, ReadsKeysAndValueNamesAsTheRegistryEditorWould) {
  // For the repeated key, "A" comes first under HKEY_CURRENT_USER\Software\Tarn, then "a", "B", @
  // and @ again under the same key in other letter case. The result is one key with A,B,(default):
  // the first spelling of key and name is kept, and the key stays ahead of HKEY_LOCAL_MACHINE\B,
  // which was named between the two.
  const std::vector<ReadCase> cases{
      {"CRLF, comments, blank lines, the default value",
       "REGEDIT4\r\n\r\n; Tarn Ridge\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarn Ridge]\r\n"
       "\"Templates\"=\"Templates\"\r\n@=\"Tarn\"\r\n",
       {"HKEY_LOCAL_MACHINE|SOFTWARE\\Tarn Ridge|Templates,(default)"}},
      {"LF, the later header, every hive, a lower-case hive name",
       "Windows Registry Editor Version 5.00\n[HKEY_CLASSES_ROOT\\.trd]\n"
       "[HKEY_CURRENT_USER\\Software]\n[HKEY_LOCAL_MACHINE\\A]\n[HKEY_USERS\\.DEFAULT]\n"
       "[hkey_users\\S-1]\n[HKEY_CURRENT_USER]\n\"AtTheHive\"=dword:1\n",
       {"HKEY_CLASSES_ROOT|.trd|", "HKEY_CURRENT_USER|Software|", "HKEY_LOCAL_MACHINE|A|",
        "HKEY_USERS|.DEFAULT|", "HKEY_USERS|S-1|", "HKEY_CURRENT_USER||AtTheHive"}},
      {"escapes in names; a quoted text ending in a backslash does not continue",
       "REGEDIT4\r\n[HKEY_CURRENT_USER\\T]\r\n\"C:\\\\Tarn \\\"Q\\\"\"=\"C:\\\\\"\r\n\"Next\"=\"a\\\\b\\n\"\r\n"
       "\"@\"=\"not the default\"\r\n",
       {"HKEY_CURRENT_USER|T|C:\\Tarn \"Q\",Next,@"}},
      {"hex data continued over lines; deleted values count",
       "REGEDIT4\r\n[HKEY_CURRENT_USER\\T]\r\n\"Bin\"=hex:01,02,\\\r\n  03,04,\\\r\n  05\r\n"
       "\"Gone\"=-\r\n\"Expand\"=hex(2):41,00\r\n",
       {"HKEY_CURRENT_USER|T|Bin,Gone,Expand"}},
      {"a key named again, in any case, adds to the first; names once each",
       "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarn]\n\"A\"=\"1\"\n[HKEY_LOCAL_MACHINE\\B]\n"
       "[hkey_current_user\\SOFTWARE\\tarn]\n"
       "\"a\"=\"2\"\n\"B\"=\"3\"\n@=\"4\"\n@=-\n",
       {"HKEY_CURRENT_USER|Software\\Tarn|A,B,(default)", "HKEY_LOCAL_MACHINE|B|"}},
      {"key deletions are listed apart from the keys written",
       "REGEDIT4\n[-HKEY_CURRENT_USER\\Software\\Old]\n[HKEY_CURRENT_USER\\Software\\New]\n\"V\"=-\n"
       "[-HKEY_CLASSES_ROOT\\.old]\n",
       {"HKEY_CURRENT_USER|Software\\New|V"},
       {"HKEY_CURRENT_USER\\Software\\Old", "HKEY_CLASSES_ROOT\\.old"}},
      {"blanks and tabs around lines and '=', no line end at the end",
       "REGEDIT4  \r\n  [HKEY_CURRENT_USER\\T]\t\r\n\t\"A\" = \"x\" \r\n  @ =dword:00000002\r\n  ; indented",
       {"HKEY_CURRENT_USER|T|A,(default)"}},
      {"a header alone", "REGEDIT4", {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    RegFileChanges changes = Parsed(c.bytes);
    EXPECT_EQ(Described(changes), c.keys);
    // Unlike the keys written, deletions are plain full names, with the hive joined to the path by
    // a backslash.
    EXPECT_EQ(changes.deleted_keys, c.deleted_keys);
  }
}

TEST(ParseRegFileTest, RefusesWhatItCannotAccountForAndSaysWhere) {
  struct ErrorCase {
    std::string bytes;
    std::size_t line;
    // Matched as a substring, so the wording around it may change without breaking the case.
    std::string reason_part;
  };
  const std::vector<ErrorCase> cases{
      {"", 1, "not a registry file"},
      {"REGEDIT5\r\n[HKEY_CURRENT_USER\\T]\r\n", 1, "not a registry file"},
      {"[HKEY_CURRENT_USER\\T]\r\n\"A\"=\"x\"\r\n", 1, "not a registry file"},
      {"\xFF\xFEW\0i\0n\0"s, 1, "not a registry file"},
      {"REGEDIT4\r\n\r\n\"A\"=\"x\"\r\n[HKEY_CURRENT_USER\\T]\r\n", 3, "before any key"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n[-HKEY_CURRENT_USER\\T\\Old]\n@=\"x\"\n", 4, "after a key deletion"},
      {"REGEDIT4\n[HKEY_CURRENT_CONFIG\\Software]\n", 2, "'HKEY_CURRENT_CONFIG'"},
      {"REGEDIT4\n[-HKDD\\X]\n", 2, "'HKDD'"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n[HKCU\\Software]\n", 3, "'HKCU' (write HKEY_"},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\n", 2, "end with ']'"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T] x\n", 2, "end with ']'"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2, "empty part"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\\]\n", 2, "empty part"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\]\n", 2, "empty part"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"A\\nB\"=\"x\"\n", 3, "unknown escape \\n"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"Abc=1\n", 3, "double quote is missing"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"A\"=\"x\n", 3, "double quote is missing"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"A\"=\"x\" y\n", 3, "more after"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"A\" \"x\"\n", 3, "'=' is missing"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n@\n", 3, "'=' is missing"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"A\"=12\n", 3, "not of a form"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"A\"=\n", 3, "not of a form"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\nTarn=1\n", 3, "not understood"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"A\0B\"=\"x\"\n"s, 3, "NUL"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"B\"=hex:01,\\\n 02\0,\\\n"s, 4, "NUL"},
      // What the registry editor would read otherwise than the file seems to say.
      {"REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r[HKEY_CURRENT_USER\\B]\r\n", 2,
       "carriage return"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"D\"=dword:00000001\\\n[HKEY_CURRENT_USER\\B]\n", 3,
       "only hex data"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"B\"=hex:01,\\\n\n[HKEY_CURRENT_USER\\B]\n", 3,
       "interrupts"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"B\"=hex:01,\\\n; note\n 02\n", 3, "interrupts"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\A\", \"B]\n", 2, "double quote"},
      // Lines are counted through continued data.
      {"REGEDIT4\n[HKEY_CURRENT_USER\\T]\n\"B\"=hex:01,\\\n 02,\\\n 03\nbad\n", 6, "not understood"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    // The parser is called directly because `Parsed` would count the expected refusal as a test
    // failure.
    std::variant<RegFileChanges, RegFileError> result = ParseRegFile(c.bytes);
    const RegFileError* error = std::get_if<RegFileError>(&result);
    // Fatal, since the pointer is dereferenced next. One wrongly accepted input therefore ends the
    // test before the remaining cases run.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->line, c.line);
    EXPECT_NE(error->reason.find(c.reason_part), std::string::npos) << error->reason;
  }
}

std::string SourceFile(const std::string& relative) {
  // Binary mode keeps the CR LF pairs, which text mode on Windows would turn into LF before the
  // parser saw them. REG_FILE_TEST_SOURCE_TREE has to be defined as a string when this is
  // compiled.
  std::ifstream file(std::string(REG_FILE_TEST_SOURCE_TREE) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(file) << relative;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Ties the test to files kept in the source tree: adding, renaming or reordering keys or values
// there means changing the lists here too.
TEST(ParseRegFileTest, ReadsTheProductsRegistryFiles) {
  RegFileChanges demo = Parsed(SourceFile("demo/files/TRMAKER.REG"));
  EXPECT_EQ(Described(demo), (std::vector<std::string>{
                                 "HKEY_LOCAL_MACHINE|SOFTWARE\\Tarn Ridge\\Quillora Rirovoz\\4.0|"
                                 "Templates,Dictionary",
                                 "HKEY_CLASSES_ROOT|.trd|(default)",
                                 "HKEY_CLASSES_ROOT|Quillora.Document.4|(default)",
                             }));
  EXPECT_TRUE(demo.deleted_keys.empty());
  EXPECT_EQ(demo.keys[0].FullName(),
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarn Ridge\\Quillora Rirovoz\\4.0");

  // Differs from the demo file in a third value, Build, under the product key and in the extension
  // it registers, while both files name the same document key.
  RegFileChanges sample = Parsed(SourceFile("samples/product/files/QUILLORA.REG"));
  EXPECT_EQ(Described(sample), (std::vector<std::string>{
                                   "HKEY_LOCAL_MACHINE|SOFTWARE\\Tarn Ridge\\Quillora Rirovoz\\4.0|"
                                   "Templates,Dictionary,Build",
                                   "HKEY_CLASSES_ROOT|.qld|(default)",
                                   "HKEY_CLASSES_ROOT|Quillora.Document.4|(default)",
                               }));
  EXPECT_TRUE(sample.deleted_keys.empty());
}

}  // namespace
}  // namespace registration
