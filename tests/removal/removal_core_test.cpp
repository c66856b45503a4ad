// The removal program's pure parts and the before-images they read: the command line, the
// BEFORE fields, the reader's BEFORE and UNDONE records, and the plan of what to undo.
#include <gtest/gtest.h>

#include <optional>

#include "installer/platform/before_image.h"
#include "installer/platform/content_digest.h"
#include "installer/platform/install_log_format.h"
#include "removal/log_trust.h"
#include "removal/removal_command_line.h"
#include "removal/removal_plan.h"

namespace {

using platform::BeforeImage;
using platform::BeforeKind;
using platform::EncodeLogRecord;
using platform::InstallLogContents;
using platform::LogRecordKind;
using platform::ParseInstallLog;
using removal::ParseRemovalArguments;
using removal::RemovalMode;
using removal::StepKind;

// Each line goes through ArgumentsOf, which takes the program's own path off the front, quoted or
// not, and then through ParseRemovalArguments. A refused line comes back as an empty optional, so
// the loop checks nothing further for it and the other columns of its row are only fillers.
TEST(RemovalCommandLineTest, ReadsWhatTheInstallerBuilds) {
  struct Case {
    const char* line;
    // False means the whole line is refused. One bad option is enough for that, even when a log is
    // named properly, as in "x /? -n L".
    bool valid;
    const char* log;
    int level;       // 0 for none
    long long wait;  // -1 for none
    bool quiet;
  };
  // The path after -n is taken unquoted up to the next word that reads as an option. So blanks
  // inside it stay ("C:\a  b\L.LOG" keeps both), a trailing blank goes, and "-x", which is no
  // option, becomes part of the path "L -x". Options may be in either case and start with '-' or
  // '/'. An option given twice is refused, and -e and -f are accepted only together. A level of 4
  // and a process id of 4294967296, one more than 32 bits hold, are refused too.
  const Case cases[] = {
      // The installer's two forms: registered for later, and started at a failed exit.
      {"C:\\WINDOWS\\instremove.exe -n C:\\Program Files\\Q R\\UNINST.LOG ", true,
       "C:\\Program Files\\Q R\\UNINST.LOG", 0, -1, false},
      {"\"C:\\My Tools\\instremove.exe\" -n C:\\TEMP\\INSTLOG.000 -e 3 -f -w 4294967295", true,
       "C:\\TEMP\\INSTLOG.000", 3, 4294967295LL, false},
      {"x -n C:\\a  b\\L.LOG -q", true, "C:\\a  b\\L.LOG", 0, -1, true},
      {"x -N \"C:\\q\\L.LOG\" /E 1 /F", true, "C:\\q\\L.LOG", 1, -1, false},
      {"x", false, "", 0, -1, false},
      {"x -n", false, "", 0, -1, false},
      {"x -n -q", false, "", 0, -1, false},
      {"x -n L -n M", false, "", 0, -1, false},
      {"x -n L -e 1", false, "", 0, -1, false},  // a level without -f
      {"x -n L -f", false, "", 0, -1, false},    // -f without a level
      {"x -n L -e 4 -f", false, "", 0, -1, false},
      {"x -n L -e one -f", false, "", 0, -1, false},
      {"x -n L -w", false, "", 0, -1, false},
      {"x -n L -w 4294967296", false, "", 0, -1, false},
      {"x -n L -w -1", false, "", 0, -1, false},
      {"x -n L -x", true, "L -x", 0, -1, false},  // not an option: part of the path
      {"x -q -q -n L", false, "", 0, -1, false},
      {"x /? -n L", false, "", 0, -1, false},
  };
  for (const Case& c : cases) {
    auto options = ParseRemovalArguments(removal::ArgumentsOf(c.line));
    ASSERT_EQ(options.has_value(), c.valid) << c.line;
    // Reading through an empty optional would be undefined, and a refused line has nothing more to
    // compare.
    if (!options) continue;
    EXPECT_EQ(options->log_path, c.log) << c.line;
    // 0 can stand for "no level" in the table because no row expects a real level of 0.
    EXPECT_EQ(options->error_level.value_or(0), c.level) << c.line;
    // There is no separate flag in the table for a rollback: it is expected exactly when a level
    // was read. "-e 3 -f" gives level 3 and a rollback, a line with only -n gives an uninstall.
    EXPECT_EQ(options->rollback(), c.level != 0) << c.line;
    // The id is widened to long long before it is compared. In 32 bits the largest id, 4294967295,
    // and the -1 that stands for "none" would be the same number, and the second row could not
    // tell them apart.
    EXPECT_EQ(options->wait_for_process ? static_cast<long long>(*options->wait_for_process) : -1,
              c.wait)
        << c.line;
    EXPECT_EQ(options->quiet, c.quiet) << c.line;
  }
}

// Sixty-four lower-case hex digits, the form the decoders take for a digest. It is the digest of
// no particular content, so use it only where the form or the equality matters, not where bytes
// are really hashed.
const std::string kDigest(64, 'e');

// The details are filled in only for a file that existed. An absent file is encoded without them,
// so a detail set here for an absent one would be lost on the way and the round trip would no
// longer compare equal.
BeforeImage File(const std::string& path, bool existed) {
  BeforeImage image;
  image.kind = BeforeKind::kFile;
  image.path = path;
  image.existed = existed;
  if (existed) {
    image.attributes = 33;
    // The three times are written to the log in this order, and the third is the time of the last
    // write. A zero among them shows that it is kept like any other number.
    image.times = {1, 0, 133000000000000000ull};
    // One more than the largest 32-bit number, so that a size cut to 32 bits on the way would come
    // back as 0 and fail the test.
    image.size = 4294967296ull;
    // This copy belongs to action 7 of the log at C:\TEMP\L. A rollback plan accepts it for no
    // other action, so tests that expect such a file to be put back take FileOf instead.
    image.backup = "C:\\TEMP\\L.BAK\\7.BAK";
    image.digest = kDigest;
  }
  return image;
}

// A file image as the writer makes it for the action: its backup in the folder beside the log
// that Enable() starts on, named after the action.
BeforeImage FileOf(const std::string& action_id, const std::string& path, bool existed) {
  // File() names the copy of action 7. For an id of "2" the name becomes C:\TEMP\L.BAK\2.BAK,
  // which is what PlanRemoval wants to see before it plans to put the file back.
  BeforeImage image = File(path, existed);
  if (existed) image.backup = "C:\\TEMP\\L.BAK\\" + action_id + ".BAK";
  return image;
}

// The key goes into path and the name into value_name. An empty name is the key's default value
// and is an ordinary case here, not a missing one.
BeforeImage Value(const std::string& key, const std::string& name, bool existed) {
  BeforeImage image;
  image.kind = BeforeKind::kValue;
  image.path = key;
  image.value_name = name;
  image.existed = existed;
  if (existed) {
    image.value_type = 3;
    // The length is given because the data begins with a zero byte: built from the plain literal,
    // the string would end before its first character. The five bytes are 00 01 ff 09 25, so a
    // tab, a percent sign and a byte above 7f are covered as well.
    image.value_data = std::string("\0\x01\xff\t%", 5);
  }
  return image;
}

// Sets nothing beyond kind, path and presence. That is a whole image for a directory or a key. For
// a file that is there it leaves size, times, digest and backup at their defaults, and a test that
// needs them fills them in afterwards.
BeforeImage Of(BeforeKind kind, const std::string& path, bool existed) {
  BeforeImage image;
  image.kind = kind;
  image.path = path;
  image.existed = existed;
  return image;
}

// A profile entry: absent, or there with the value (empty is a value).
BeforeImage Entry(const std::string& file, const std::string& section, const std::string& key,
                  std::optional<std::string> value) {
  // Presence comes from the optional, not from the text. An entry with an empty value and an
  // absent entry both end up with empty value_data, and only existed tells them apart. Mixing them
  // up would make a removal delete a key that was there with nothing after its '='.
  BeforeImage image = Of(BeforeKind::kProfileEntry, file, value.has_value());
  image.section = section;
  image.value_name = key;
  image.value_data = value.value_or("");
  return image;
}

// A Program Manager group or item (a title given) as the server told of it: there or not, or
// nothing when it did not say.
BeforeImage ProgMan(const std::string& group, const std::string& title, std::optional<bool> there) {
  // An empty title chooses a group, so an item without a title cannot be built with this helper.
  BeforeImage image =
      Of(title.empty() ? BeforeKind::kProgManGroup : BeforeKind::kProgManItem, group, false);
  image.value_name = title;
  // An unknown image has existed at false as well, the same as an absent one. Code that reads
  // these images has to look at unknown first, or it would take "the server did not say" for "it
  // was not there".
  image.existed = there.value_or(false);
  image.unknown = !there;
  return image;
}

// Encodes each image into its fields and decodes them again, without a log line in between. The
// names with commas, quotes, brackets, tabs and line ends show that the fields carry text as it
// stands. A new kind or a new optional field of an image needs a row here for its present and its
// absent form.
TEST(BeforeImageTest, EveryKindReadsBackAsWritten) {
  const BeforeImage images[] = {
      File("C:\\A\\B.DLL", false),
      File("C:\\A\\B.DLL", true),
      Value("HKEY_LOCAL_MACHINE\\S", "", false),
      Value("HKEY_LOCAL_MACHINE\\S", "V, \"W\"", true),
      Of(BeforeKind::kDirectory, "C:\\A", true),
      Of(BeforeKind::kKey, "HKEY_CURRENT_USER\\K", false),
      ProgMan("Q (1), [x]", "", true),
      ProgMan("Q", "", false),
      ProgMan("Q", "", std::nullopt),
      ProgMan("Q", "Read, me", true),
      ProgMan("Q", "Read, me", std::nullopt),
      Entry("C:\\W\\A.INI", "Rivu Vur", "Automaker", std::nullopt),
      Entry("C:\\W\\A.INI", "S", "K", ""),
      Entry("C:\\W\\A.INI", "S, \"T\"", " K=", "a=b\t%\r\n"),
  };
  // The comparison is of whole images, so a field that the encoder forgets shows up here even if
  // no test names it.
  for (const BeforeImage& image : images) {
    std::vector<std::string> fields = platform::EncodeBeforeImage(image);
    EXPECT_EQ(platform::DecodeBeforeImage(fields), image) << fields[0] << " " << fields[1];
  }
  // The exact fields are pinned from here on because a round trip alone is not enough: if encoder
  // and decoder changed together it would still pass, while the logs already on disk could no
  // longer be read.
  EXPECT_EQ(platform::EncodeBeforeImage(ProgMan("Q", "Read, me", std::nullopt)),
            (std::vector<std::string>{"ITEM", "Q", "Read, me", "UNKNOWN"}));
  EXPECT_EQ(platform::EncodeBeforeImage(ProgMan("Q", "", false)),
            (std::vector<std::string>{"GROUP", "Q", "ABSENT"}));
  // An absent entry stops at ABSENT. A present one has one more field, and that field is there
  // even when the value is empty.
  EXPECT_EQ(platform::EncodeBeforeImage(Entry("C:\\A.INI", "S", "K", std::nullopt)),
            (std::vector<std::string>{"PROFILE", "C:\\A.INI", "S", "K", "ABSENT"}));
  EXPECT_EQ(platform::EncodeBeforeImage(Entry("C:\\A.INI", "S", "K", "C:\\DOCS")),
            (std::vector<std::string>{"PROFILE", "C:\\A.INI", "S", "K", "PRESENT", "C:\\DOCS"}));
  // Numbers are plain decimal, in the order attributes, three times, size. The name of the copy
  // follows, and its digest comes last.
  EXPECT_EQ(
      platform::EncodeBeforeImage(File("C:\\F", true)),
      (std::vector<std::string>{"FILE", "C:\\F", "PRESENT", "33", "1", "0", "133000000000000000",
                                "4294967296", "C:\\TEMP\\L.BAK\\7.BAK", kDigest}));
  // The data of a value is written as two lower-case hex digits a byte, so the five bytes of
  // Value() become the ten digits 0001ff0925 and no control character reaches the log this way.
  EXPECT_EQ(platform::EncodeBeforeImage(Value("HKEY_USERS\\K", "N", true)).back(), "0001ff0925");
  // A 1.1 writer gave no digest of the backup.
  BeforeImage older = File("C:\\F", true);
  // Such a record has nine fields instead of ten. It is still decoded, with an empty digest, so
  // code that compares digests must expect one that is missing.
  older.digest.clear();
  EXPECT_EQ(
      platform::DecodeBeforeImage({"FILE", "C:\\F", "PRESENT", "33", "1", "0", "133000000000000000",
                                   "4294967296", "C:\\TEMP\\L.BAK\\7.BAK"}),
      older);
}

// What an action left: the file a registration registered, a value as written (or deleted).
TEST(BeforeImageTest, InstalledImagesReadBackAsWritten) {
  // An installed image of a file has room only for presence, size and digest. File() cannot be
  // used here: its times, attributes and backup would not survive the encoding and the images
  // would differ.
  BeforeImage registered = Of(BeforeKind::kFile, "C:\\A\\Q.DLL", true);
  registered.size = 4096;
  registered.digest = kDigest;
  // The absent forms matter as much as the present ones: they record that an action left nothing
  // there, for example a value it deleted.
  const BeforeImage images[] = {registered,
                                Of(BeforeKind::kFile, "C:\\A\\Q.DLL", false),
                                Value("HKEY_CLASSES_ROOT\\.qld", "", true),
                                Value("HKEY_CLASSES_ROOT\\.qld", "", false),
                                Entry("C:\\W\\A.INI", "S", "K", "v"),
                                Entry("C:\\W\\A.INI", "S", "K", std::nullopt)};
  for (const BeforeImage& image : images) {
    std::vector<std::string> fields = platform::EncodeInstalledImage(image);
    EXPECT_EQ(platform::DecodeInstalledImage(fields), image) << fields[0] << " " << fields[2];
  }
  // Five fields for a file that is there, with the size and the digest and no times. Pinned for
  // the same reason as the before-images: existing logs hold this form.
  EXPECT_EQ(platform::EncodeInstalledImage(registered),
            (std::vector<std::string>{"FILE", "C:\\A\\Q.DLL", "PRESENT", "4096", kDigest}));
  // The digest may be left out of a before-image but not out of an installed image, where size and
  // digest are all there is to compare with. Upper-case hex is refused, so one content has one
  // spelling and digests can be compared as text.
  const std::vector<std::vector<std::string>> broken = {
      {"FILE", "C:\\A", "PRESENT", "4096", ""},                       // a file without its digest
      {"FILE", "C:\\A", "PRESENT", "4096", "E" + kDigest.substr(1)},  // upper case
      {"FILE", "C:\\A", "PRESENT", "4096"},
      {"KEY", "HKEY_USERS\\K", "ABSENT"},  // keys leave nothing to compare
      {"VALUE", "HKEY_USERS\\K", "N", "PRESENT", "1"},
      {"PROFILE", "C:\\A.INI", "S", "K", "PRESENT"},
  };
  for (const auto& fields : broken) EXPECT_FALSE(platform::DecodeInstalledImage(fields));
}

TEST(BeforeImageTest, FieldsOfNoKnownImageAreRefused) {
  // The decoder takes the exact number of fields and nothing near it. One field too many or too
  // few would shift the meaning of the rest, and the result steers what is written back to disk or
  // registry. Numbers have one spelling, so "01" is refused, and attributes must fit 32 bits, so
  // 4294967296 is refused as well. Hex data needs an even number of digits: "abc" leaves half a
  // byte.
  const std::vector<std::vector<std::string>> broken = {
      {},
      {"FILE", "C:\\F"},
      {"LINK", "C:\\F", "ABSENT"},
      {"FILE", "C:\\F", "MAYBE"},
      {"FILE", "C:\\F", "ABSENT", "extra"},
      {"FILE", "C:\\F", "PRESENT", "33", "1", "0", "2", "3"},       // no backup field
      {"FILE", "C:\\F", "PRESENT", "x", "1", "0", "2", "3", ""},    // attributes not a number
      {"FILE", "C:\\F", "PRESENT", "33", "01", "0", "2", "3", ""},  // a leading zero
      {"FILE", "C:\\F", "PRESENT", "4294967296", "1", "0", "2", "3", ""},
      {"VALUE", "HKEY_USERS\\K", "N", "PRESENT", "1", "abc"},  // odd hex
      {"VALUE", "HKEY_USERS\\K", "N", "PRESENT", "1", "0G"},
      {"DIR", "C:\\A", "PRESENT", "1"},
      {"FILE", "C:\\F", "PRESENT", "33", "1", "0", "2", "3", "C:\\B", "abc"},  // no digest
      {"FILE", "C:\\F", "PRESENT", "33", "1", "0", "2", "3", "C:\\B", kDigest, "x"},
      {"FILE", "C:\\F", "UNKNOWN"},  // only a server's answer can be unknown
      {"ITEM", "Q", "PRESENT"},      // no title
      {"GROUP", "Q", "UNKNOWN", "x"},
      {"GROUP", "Q", "PRESENT", "1"},
      {"PROFILE", "C:\\A.INI", "S", "ABSENT"},  // no key
      {"PROFILE", "C:\\A.INI", "S", "K", "PRESENT"},
      {"PROFILE", "C:\\A.INI", "S", "K", "PRESENT", "v", "w"},
      {"PROFILE", "C:\\A.INI", "S", "K", "ABSENT", "v"},
      {"PROFILE", "C:\\A.INI", "S", "K", "UNKNOWN"},
  };
  // The decoder answers bad fields with an empty optional, also for a record with no fields at
  // all.
  for (const auto& fields : broken) EXPECT_FALSE(platform::DecodeBeforeImage(fields));
}

// An action's file copies: "<id>.BAK" for its first file, "<id>.<n>.BAK" for its n-th; no
// other name is one of its copies.
TEST(BeforeImageTest, EachFileOfAnActionHasACopyOfItsOwn) {
  // Without a third argument the name is that of the action's first file, which has no number of
  // its own.
  EXPECT_EQ(platform::BackupFileName("C:\\T\\L.BAK", 7), "C:\\T\\L.BAK\\7.BAK");
  // The third argument counts the files of the action from 1, so the second file of action 7 gets
  // 7.2.BAK.
  EXPECT_EQ(platform::BackupFileName("C:\\T\\L.BAK", 7, 2), "C:\\T\\L.BAK\\7.2.BAK");
  // The folder is the same for all rows; what changes is the name that a log claims for its copy.
  struct Case {
    const char* backup;
    bool of_action_7;
  };
  // Names are compared without regard to case, as Windows does with paths. The number starts at 2
  // and has no leading zero, so 7.1.BAK and 7.02.BAK are nobody's copy. 77.BAK and 17.BAK would
  // slip through a test of only the beginning or only the end of the name, and the row in C:\U
  // would slip through one that looked at the file name alone.
  for (const Case& c : {Case{"C:\\T\\L.BAK\\7.BAK", true}, Case{"c:\\t\\l.bak\\7.bak", true},
                        Case{"C:\\T\\L.BAK\\7.2.BAK", true}, Case{"C:\\T\\L.BAK\\7.12.BAK", true},
                        Case{"C:\\T\\L.BAK\\7.1.BAK", false}, Case{"C:\\T\\L.BAK\\7.02.BAK", false},
                        Case{"C:\\T\\L.BAK\\7..BAK", false}, Case{"C:\\T\\L.BAK\\77.BAK", false},
                        Case{"C:\\T\\L.BAK\\17.BAK", false}, Case{"C:\\T\\L.BAK\\7.BAK.X", false},
                        Case{"C:\\T\\L.BAK\\7.x.BAK", false}, Case{"C:\\U\\L.BAK\\7.BAK", false},
                        Case{"C:\\T\\L.BAK\\7", false}}) {
    EXPECT_EQ(platform::IsBackupFileName(c.backup, "C:\\T\\L.BAK", 7), c.of_action_7) << c.backup;
  }
}

// The data of a BEGIN record is the text of quoted parts joined by commas. BeforeSubjectsOf turns
// it into the things whose state has to be recorded before the change. It gives an empty list
// where there is nothing to take an image of or where a part is missing.
TEST(BeforeImageTest, ActionDataNamesWhatTheChangeTouches) {
  using platform::BeforeSubject;
  using platform::SubjectKind;
  struct Case {
    const char* key;
    const char* data;
    // The order counts: the lists are compared element by element.
    std::vector<BeforeSubject> subjects;
  };
  // A folder and a file name are joined with one backslash whether or not the folder ends in one.
  // "createdir" shows that the action's key is read in any case. A RegKey gives one subject for
  // each level it may have to make, from the top down: "A\B\" below HKEY_USERS\K gives K\A and
  // then K\A\B, but not K itself. A registration of a DLL names a file that it does not change, so
  // it has no subject.
  const Case cases[] = {
      {"PrivateFile", "\"C:\\Q\\A.EXE\"", {{SubjectKind::kFile, "C:\\Q\\A.EXE", ""}}},
      {"PrivateFile", "C:\\Q\\README.TXT", {{SubjectKind::kFile, "C:\\Q\\README.TXT", ""}}},
      {"SystemFile", "\"C:\\W\\S\", \"B.DLL\"", {{SubjectKind::kFile, "C:\\W\\S\\B.DLL", ""}}},
      {"SharedFile",
       "\"C:\\W\\S\\\", \"B.DLL\"",
       {{SubjectKind::kSharedFile, "C:\\W\\S\\B.DLL", ""}}},
      {"createdir", "\"C:\\Q\"", {{SubjectKind::kDirectory, "C:\\Q", ""}}},
      {"RegValue", "\"HKEY_USERS\\K\", \"\"", {{SubjectKind::kValue, "HKEY_USERS\\K", ""}}},
      {"RegKey",
       "\"HKEY_USERS\\K\", \"A\\\\B\\\"",
       {{SubjectKind::kKey, "HKEY_USERS\\K\\A", ""},
        {SubjectKind::kKey, "HKEY_USERS\\K\\A\\B", ""}}},
      {"ShellLink", "\"Q R\", \"Q's\"", {{SubjectKind::kShellLink, "Q R", "Q's"}}},
      {"ShellFolder", "\"Q R\"", {{SubjectKind::kShellFolder, "Q R", ""}}},
      {"DllSelfRegister", "\"C:\\Q\\A.DLL\"", {}},
      {"ProgManGroup", "\"Q (1), [x]\"", {{SubjectKind::kProgManGroup, "Q (1), [x]", ""}}},
      {"ProgManItem", "\"Q\", \"Read, me\"", {{SubjectKind::kProgManItem, "Q", "Read, me"}}},
      // A profile entry's key may hold anything; the section holds no join.
      {"ProfileEntry",
       "\"C:\\W\\A.INI\", \"Rivu Vur\", \"K\", \"L\"",
       {{SubjectKind::kProfileEntry, "C:\\W\\A.INI", "Rivu Vur", "K\", \"L"}}},
      {"ProfileEntry", "\"C:\\W\\A.INI\", \"S\"", {}},
  };
  // Equality of the whole list also catches a subject too many, which would put an image into the
  // log that a removal would then act on.
  for (const Case& c : cases) {
    EXPECT_EQ(platform::BeforeSubjectsOf(c.key, c.data), c.subjects) << c.key << " " << c.data;
  }
  // The name of the hive is read in any case and becomes the handle value Windows defines for it,
  // 0x80000002 for HKEY_LOCAL_MACHINE. The rest of the path keeps its spelling.
  auto split = platform::SplitKeyName("hkey_local_machine\\SOFTWARE\\X");
  ASSERT_TRUE(split);
  EXPECT_EQ(split->hive, 0x80000002u);
  EXPECT_EQ(split->path, "SOFTWARE\\X");
  // A beginning that is only like a hive's name is refused rather than matched to the nearest one.
  EXPECT_FALSE(platform::SplitKeyName("HKEY_LOCAL\\X"));
}

// ---- A log with before-images, as the writer makes it ----

std::string Header() { return EncodeLogRecord(0, LogRecordKind::kHeader, {"1", "1"}); }
// The first field is the log that the writer started on. The folder of the copies is derived from
// it, C:\TEMP\L.BAK, so a change of this path has to be followed in FileOf and in the tests that
// spell out a copy's name.
std::string Enable() {
  return EncodeLogRecord(0, LogRecordKind::kEnable, {"C:\\TEMP\\L", "9", "2024-05-01T09:30:00Z"});
}
// The depth is the number of actions open around this one: 0 for an outer action, 1 for an action
// started inside it.
std::string Begin(unsigned depth, const std::string& id, const std::string& key,
                  const std::string& data) {
  return EncodeLogRecord(depth, LogRecordKind::kBegin, {id, key, data});
}
// The record starts with the id of its action, and the fields of the image follow. It stands
// inside the action, so its depth is one more than that of the action's BEGIN.
std::string Before(unsigned depth, const std::string& id, const BeforeImage& image) {
  std::vector<std::string> fields{id};
  for (std::string& field : platform::EncodeBeforeImage(image)) fields.push_back(field);
  return EncodeLogRecord(depth, LogRecordKind::kBefore, fields);
}
// Takes the depth of the BEGIN it closes, not that of the images between the two.
std::string Commit(unsigned depth, const std::string& id) {
  return EncodeLogRecord(depth, LogRecordKind::kCommit, {id});
}
// Closes an action as COMMIT does, but as one that failed. PlanRemoval leaves such an action out
// of an uninstall and keeps it in a rollback.
std::string Abort(unsigned depth, const std::string& id) {
  return EncodeLogRecord(depth, LogRecordKind::kAbort, {id});
}
// The mark of the removal program for an action it has taken back. It is written at depth 0 after
// the installer's own records, so it finds its action by the id alone.
std::string Undone(const std::string& id) {
  return EncodeLogRecord(0, LogRecordKind::kUndone, {id});
}

TEST(RemovalLogTest, BeforeAndUndoneRecordsBelongToTheirActions) {
  // Action 2 is never closed, and the session ends over it. That is a sound log all the same: it
  // is what an installer that stopped in the middle of a copy leaves behind.
  std::string log =
      Header() + Enable() + Begin(0, "1", "CreateDir", "\"C:\\Q\"") +
      Before(1, "1", Of(BeforeKind::kDirectory, "C:\\Q", false)) + Commit(0, "1") +
      Begin(0, "2", "PrivateFile", "\"C:\\Q\\A\"") + Before(1, "2", File("C:\\Q\\A", true)) +
      EncodeLogRecord(0, LogRecordKind::kDisable, {"2024-05-01T09:31:00Z"}) + Undone("2");
  InstallLogContents contents = ParseInstallLog(log);
  // The problems are printed with the failure, and the test stops here, because the entries read
  // below would say little about a log that was not understood.
  ASSERT_TRUE(contents.sound()) << platform::DescribeProblems(contents);
  ASSERT_EQ(contents.actions.size(), 2u);
  EXPECT_EQ(contents.actions[0].before.size(), 1u);
  EXPECT_FALSE(contents.actions[0].undone);
  EXPECT_TRUE(contents.actions[1].undone);
  // The parser keeps a before-image as its raw fields; they become an image only when somebody
  // decodes them.
  EXPECT_EQ(platform::DecodeBeforeImage(contents.actions[1].before[0]), File("C:\\Q\\A", true));

  // A BEFORE of an action that is not the innermost open one, and an UNDONE of no action.
  InstallLogContents wrong = ParseInstallLog(
      Header() + Enable() + Begin(0, "1", "CreateDir", "\"C:\\Q\"") + Commit(0, "1") +
      Before(0, "1", Of(BeforeKind::kDirectory, "C:\\Q", false)) + Undone("5"));
  // Two faults, two problems: the image comes after the COMMIT of its action, and no action 5 was
  // ever begun. The parser goes on after the first one and reports both.
  EXPECT_EQ(wrong.problems.size(), 2u);
  // The misplaced image is dropped, not attached to action 1 by its id, so no plan can be built on
  // it.
  EXPECT_TRUE(wrong.actions[0].before.empty());

  // The removal program ends a torn last record with CR LF before its first mark: the torn
  // line stays torn, not corruption.
  std::string torn =
      Header() + Enable() + Begin(0, "1", "CreateDir", "\"C:\\Q\"") + "BEGIN\t2\tPriv";
  // Without the CR LF the mark would be glued to "Priv" and be lost together with the torn record,
  // and the next run would undo action 1 a second time.
  InstallLogContents marked = ParseInstallLog(torn + "\r\n" + Undone("1"));
  EXPECT_TRUE(marked.sound()) << platform::DescribeProblems(marked);
  // Lines are counted from 1: header, ENABLE, BEGIN of action 1, and the torn BEGIN as the fourth.
  EXPECT_EQ(marked.torn_lines, std::vector<std::size_t>{4});
  EXPECT_TRUE(marked.actions[0].undone);
}

// docs/install-log-format.md, example 9.3.
const std::string kExampleLog =
    "INSTALL-LOG\t1\t1\t~ec1b096e\r\n"
    "ENABLE\tC:\\TEMP\\INSTLOG.000\t221\t2024-05-01T09:30:00Z\t~a7d1cf66\r\n"
    "BEGIN\t1\tSharedFile\t\"C:\\WINNT\\System32\", \"QLRT32.DLL\"\t~ea118e39\r\n"
    "  "
    "BEFORE\t1\tFILE\tC:\\WINNT\\System32\\QLRT32."
    "DLL\tPRESENT\t33\t125000000000000000\t133000000000000000\t126000000000000000\t17\tC:"
    "\\TEMP\\INSTLOG.000.BAK\\1.BAK\t~8aa4f1b4\r\n"
    "  "
    "BEFORE\t1\tVALUE\tHKEY_LOCAL_"
    "MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs\tC:"
    "\\WINNT\\System32\\QLRT32.DLL\tPRESENT\t4\t01000000\t~7bd12def\r\n"
    "COMMIT\t1\t~6e63b015\r\n"
    "BEGIN\t2\tRegKey\t\"HKEY_CURRENT_USER\\Software\", \"Tarn Ridge\\Quillora\"\t~bf299d04\r\n"
    "  BEFORE\t2\tKEY\tHKEY_CURRENT_USER\\Software\\Tarn Ridge\tPRESENT\t~6bfaa4e4\r\n"
    "  BEFORE\t2\tKEY\tHKEY_CURRENT_USER\\Software\\Tarn Ridge\\Quillora\tABSENT\t~09c235d7\r\n"
    "COMMIT\t2\t~f76ae1af\r\n"
    "BEGIN\t3\tPrivateFile\t\"C:\\Program Files\\Quillora\\QUILL.EXE\"\t~b4b0c580\r\n"
    "  BEFORE\t3\tFILE\tC:\\Program Files\\Quillora\\QUILL.EXE\tABSENT\t~91ca5c94\r\n"
    "DISABLE\t2024-05-01T09:31:12Z\t~a1ebd8c1\r\n"
    "UNDONE\t3\t~41321177\r\n";

// Reads literal text with its checksums instead of text from EncodeLogRecord. A change of the
// format or of the checksum that writer and reader share would pass the other tests and fail here.
TEST(RemovalLogTest, TheDocumentedExampleReadsAsDocumented) {
  InstallLogContents log = ParseInstallLog(kExampleLog);
  ASSERT_TRUE(log.sound()) << platform::DescribeProblems(log);
  ASSERT_EQ(log.actions.size(), 3u);
  EXPECT_TRUE(log.actions[2].undone);
  std::vector<removal::ActionUndo> plan = removal::PlanRemoval(log, RemovalMode::kRollback);
  // Three actions less the third, which is already marked undone.
  ASSERT_EQ(plan.size(), 2u);
  // The plan runs from the newest action back, so action 2 comes first, and within it the deeper
  // of its two keys.
  EXPECT_EQ(plan[0].steps.at(0).image.path, "HKEY_CURRENT_USER\\Software\\Tarn Ridge\\Quillora");
  const BeforeImage& count = plan[1].steps.at(0).image;
  // The count is stored as four bytes, 01 00 00 00 in the log's hex. The length is needed here
  // because three of them are zero.
  EXPECT_EQ(count.value_data, std::string("\x01\0\0\0", 4));
  // The file comes after its count, the reverse of the order in which the two images were
  // recorded.
  const BeforeImage& library = plan[1].steps.at(1).image;
  EXPECT_EQ(library.attributes, 33u);
  EXPECT_EQ(library.times.written, 126000000000000000ull);
  EXPECT_EQ(library.backup, "C:\\TEMP\\INSTLOG.000.BAK\\1.BAK");
}

// Reduces an action to the kinds of its steps, in the order they are planned, so that a test can
// compare number and order at once. Reasons, paths and images are not looked at and need checks of
// their own.
std::vector<StepKind> KindsOf(const removal::ActionUndo& action) {
  std::vector<StepKind> kinds;
  for (const auto& step : action.steps) kinds.push_back(step.kind);
  return kinds;
}

// One installation: a directory, a shared file that replaced an older one, a registered DLL,
// a value that replaced another, a new key, a file whose copy was aborted after its empty
// destination was made, and a copy the installer was killed in.
std::string Installation() {
  // The count of a shared file is a value of this one key, and the name of the value is the full
  // path of the file.
  const std::string counts = platform::kSharedCountsKey;
  std::string log = Header() + Enable();
  log += Begin(0, "1", "CreateDir", "\"C:\\Q\"");
  log += Before(1, "1", Of(BeforeKind::kDirectory, "C:\\Q", false)) + Commit(0, "1");
  log += Begin(0, "2", "SharedFile", "\"C:\\W\\Q.DLL\"");
  // The copy must bear the number 2 here. With the one that File() names, the plan would turn the
  // step into one that cannot be undone.
  log += Before(1, "2", FileOf("2", "C:\\W\\Q.DLL", true));
  log += Before(1, "2", Value(counts, "C:\\W\\Q.DLL", true)) + Commit(0, "2");
  // A registration has no before-image; what to do about it follows from the action's key and from
  // what the log says of the same file elsewhere.
  log += Begin(0, "3", "DllSelfRegister", "\"C:\\W\\Q.DLL\"") + Commit(0, "3");
  log += Begin(0, "4", "RegValue", "\"HKEY_USERS\\K\", \"V\"");
  log += Before(1, "4", Value("HKEY_USERS\\K", "V", true)) + Commit(0, "4");
  log += Begin(0, "5", "RegKey", "\"HKEY_USERS\\K\", \"A\\B\"");
  // Both levels get an image, although only the lower one is new. The uninstall test relies on
  // this difference.
  log += Before(1, "5", Of(BeforeKind::kKey, "HKEY_USERS\\K\\A", true));
  log += Before(1, "5", Of(BeforeKind::kKey, "HKEY_USERS\\K\\A\\B", false)) + Commit(0, "5");
  log += Begin(0, "6", "PrivateFile", "\"C:\\Q\\E.TXT\"");
  log += Before(1, "6", File("C:\\Q\\E.TXT", false)) + Abort(0, "6");
  log += Begin(0, "7", "PrivateFile", "\"C:\\Q\\K.TXT\"");
  // No COMMIT follows, so action 7 is still open at the end of the log.
  return log + Before(1, "7", File("C:\\Q\\K.TXT", false));
}

TEST(RemovalPlanTest, RollbackPutsBackEveryImageNewestFirstAndUnregistersFirst) {
  InstallLogContents log = ParseInstallLog(Installation());
  ASSERT_TRUE(log.sound()) << platform::DescribeProblems(log);
  std::vector<removal::ActionUndo> plan = removal::PlanRemoval(log, RemovalMode::kRollback);
  std::vector<std::uint32_t> order;
  for (const auto& action : plan) order.push_back(action.id);
  // Newest first, because a later change may rest on an earlier one: the directory of action 1 can
  // go only after the files put into it. With seven actions, plan[i] belongs to action 7 - i in
  // the checks below.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(KindsOf(plan[0]), std::vector{StepKind::kPutBack}) << "an open action is undone";
  EXPECT_EQ(plan[1].steps.at(0).image, File("C:\\Q\\E.TXT", false))
      << "an aborted one is put back too: it may have left its empty file";
  EXPECT_EQ(plan[2].steps.at(0).image.path, "HKEY_USERS\\K\\A\\B") << "deepest level first";
  EXPECT_EQ(plan[2].steps.at(1).image.path, "HKEY_USERS\\K\\A");
  EXPECT_EQ(KindsOf(plan[4]), std::vector{StepKind::kUnregisterDll});
  // The images of an action are put back in reverse order too, so the value recorded after the
  // file comes before it.
  EXPECT_EQ(plan[5].steps.at(0).image.kind, BeforeKind::kValue) << "the count";
  EXPECT_EQ(plan[5].steps.at(1).image, FileOf("2", "C:\\W\\Q.DLL", true));
  // Only one file of this installation was there before and so has a copy. The absent files and
  // the registry values add nothing to the list.
  EXPECT_EQ(removal::BackupsOf(log), std::vector<std::string>{"C:\\TEMP\\L.BAK\\2.BAK"});

  // A second run skips what the first one marked undone.
  InstallLogContents marked = ParseInstallLog(Installation() + "\r\n" + Undone("7") + Undone("5"));
  ASSERT_TRUE(marked.sound()) << platform::DescribeProblems(marked);
  order.clear();
  for (const auto& action : removal::PlanRemoval(marked, RemovalMode::kRollback)) {
    order.push_back(action.id);
  }
  // The others keep their order. A removal that was cut off can therefore be started again and
  // goes on with what is left.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{6, 4, 3, 2, 1}));
}

// A file held open when its action began has no backup in its first image; the image taken
// once it was free replaces it, so the rollback puts the file back instead of keeping the new one.
TEST(RemovalPlanTest, ABackupTakenLaterReplacesTheImageWithoutOne) {
  // The empty backup is how the writer says that there was a file but that it could not be copied.
  BeforeImage held = File("C:\\Q\\H.DLL", true);
  held.backup.clear();
  BeforeImage taken = FileOf("1", "C:\\Q\\H.DLL", true);
  std::string log = Header() + Enable() + Begin(0, "1", "SharedFile", "\"C:\\Q\\H.DLL\"");
  log += Before(1, "1", held);
  // The count's image lies between the two images of the file, so the test also shows that the
  // replacement is found by path and not only in the record just before.
  log += Before(1, "1", Value(platform::kSharedCountsKey, "C:\\Q\\H.DLL", false));
  log += Before(1, "1", taken) + Commit(0, "1");
  InstallLogContents contents = ParseInstallLog(log);
  ASSERT_TRUE(contents.sound()) << platform::DescribeProblems(contents);
  std::vector<removal::ActionUndo> plan = removal::PlanRemoval(contents, RemovalMode::kRollback);
  ASSERT_EQ(plan.size(), 1u);
  // Three images give two steps. A third step would come from the image without a copy, which has
  // nothing to put back.
  ASSERT_EQ(plan[0].steps.size(), 2u);
  EXPECT_EQ(plan[0].steps[0].image.kind, BeforeKind::kValue);
  // The image with the copy is the one used, in the place that reverse order gives the later
  // record.
  EXPECT_EQ(plan[0].steps[1].image, taken);
}

TEST(RemovalPlanTest, UninstallRemovesOnlyWhatTheInstallationMade) {
  InstallLogContents log = ParseInstallLog(Installation());
  std::vector<removal::ActionUndo> plan = removal::PlanRemoval(log, RemovalMode::kUninstall);
  std::vector<std::uint32_t> order;
  for (const auto& action : plan) order.push_back(action.id);
  // Action 7 was never closed and is still taken back, since its file may be there. Action 6 was
  // aborted and is missing from the plan altogether.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{7, 5, 4, 3, 2, 1})) << "the aborted copy is no part";
  EXPECT_EQ(KindsOf(plan[1]), std::vector{StepKind::kPutBack}) << "only the level it made";
  // K\A was there before the installation and gets no step, while a rollback has a step for both
  // levels.
  EXPECT_EQ(plan[1].steps[0].image.path, "HKEY_USERS\\K\\A\\B");
  // The action stays in the plan with no steps at all, so an empty list means "nothing to do" and
  // code that walks the plan must not expect a first step.
  EXPECT_TRUE(plan[2].steps.empty()) << "a value that was there before stays";
  // Index 4 is action 2. Its file existed before and a copy was saved, yet the uninstall does not
  // put the old file back: it takes one from the shared count.
  const removal::UndoStep& shared = plan[4].steps.at(0);
  EXPECT_EQ(shared.kind, StepKind::kLowerSharedCount);
  // The step carries the name of the count's value, which the before-image of that value supplied.
  EXPECT_EQ(shared.value_name, "C:\\W\\Q.DLL");
  EXPECT_TRUE(shared.existed_before);

  // System files stay; the one the installation brought is told, the one it found is not.
  InstallLogContents system = ParseInstallLog(
      Header() + Enable() + Begin(0, "1", "SystemFile", "\"C:\\W\\S.DLL\"") +
      Before(1, "1", File("C:\\W\\S.DLL", false)) + Commit(0, "1") +
      Begin(0, "2", "SystemFile", "\"C:\\W\\T.DLL\"") +
      Before(1, "2", File("C:\\W\\T.DLL", true)) + Commit(0, "2"));
  std::vector<removal::ActionUndo> system_plan =
      removal::PlanRemoval(system, RemovalMode::kUninstall);
  // Newest first again: index 0 is T.DLL, which was there before, and index 1 is S.DLL, which the
  // installation brought.
  ASSERT_EQ(system_plan.size(), 2u);
  EXPECT_TRUE(system_plan[0].steps.empty());
  ASSERT_EQ(KindsOf(system_plan[1]), std::vector{StepKind::kCannotUndo});
  EXPECT_EQ(system_plan[1].steps[0].reason, removal::Reason::kSystemFile);
  EXPECT_EQ(system_plan[1].steps[0].path, "C:\\W\\S.DLL");

  // A log of an older writer, with no before-images: only an empty directory it made goes;
  // a file is left, and the reason says why.
  InstallLogContents old =
      ParseInstallLog(EncodeLogRecord(0, LogRecordKind::kHeader, {"1", "0"}) + Enable() +
                      Begin(0, "1", "CreateDir", "\"C:\\Q\"") + Commit(0, "1") +
                      Begin(0, "2", "PrivateFile", "\"C:\\Q\\A\"") + Commit(0, "2") +
                      Begin(0, "3", "SystemFile", "\"C:\\W\\S.DLL\"") + Commit(0, "3"));
  std::vector<removal::ActionUndo> old_plan = removal::PlanRemoval(old, RemovalMode::kUninstall);
  ASSERT_EQ(old_plan.size(), 3u);
  // Without an image nobody can tell whether the file was new or replaced one of the user's, so
  // deleting it might destroy something the installation did not bring.
  EXPECT_EQ(old_plan[1].steps.at(0).reason, removal::Reason::kNoBeforeImage);
  EXPECT_EQ(KindsOf(old_plan[2]), std::vector{StepKind::kRemoveEmptyDirectory});
}

// A rollback puts a file back only from a copy the writer can have taken: in the backup folder
// of a log it logged into, named after the image's own action. Any other named copy (a system
// file, another action's copy) is neither copied over anything nor deleted.
TEST(RemovalPlanTest, ACopyTheWriterCannotHaveTakenIsNeverPutBackNorDeleted) {
  // This copy is an existing kind of file in a foreign place. Put back, it would overwrite APP.INI
  // with it; cleaned up afterwards, it would be deleted.
  BeforeImage foreign = File("C:\\A\\APP.INI", true);
  foreign.backup = "C:\\WINDOWS\\SYSTEM.INI";
  BeforeImage others = File("C:\\A\\B.INI", true);
  // The right folder but the wrong number: the image belongs to action 3 and names the copy of
  // action 1. So the folder alone does not settle the matter, the action's id has to fit as well.
  others.backup = "C:\\TEMP\\L.BAK\\1.BAK";
  std::string log = Header() + Enable();
  log += Begin(0, "1", "PrivateFile", "\"C:\\A\\OWN.INI\"");
  log += Before(1, "1", FileOf("1", "C:\\A\\OWN.INI", true)) + Commit(0, "1");
  log += Begin(0, "2", "PrivateFile", "\"C:\\A\\APP.INI\"");
  log += Before(1, "2", foreign) + Commit(0, "2");
  log += Begin(0, "3", "PrivateFile", "\"C:\\A\\B.INI\"");
  log += Before(1, "3", others) + Commit(0, "3");
  // The log is sound despite both names. The parser does not judge copies; that is left to
  // PlanRemoval and BackupsOf, and both have to keep to the rule.
  InstallLogContents contents = ParseInstallLog(log);
  ASSERT_TRUE(contents.sound()) << platform::DescribeProblems(contents);

  std::vector<removal::ActionUndo> plan = removal::PlanRemoval(contents, RemovalMode::kRollback);
  ASSERT_EQ(plan.size(), 3u);
  // Actions 3 and 2, the two with foreign copies. Each still gets a step, so that the file left as
  // it is can be reported with a reason.
  for (int i : {0, 1}) {
    ASSERT_EQ(KindsOf(plan[i]), std::vector{StepKind::kCannotUndo});
    EXPECT_EQ(plan[i].steps[0].reason, removal::Reason::kForeignBackup);
  }
  EXPECT_EQ(KindsOf(plan[2]), std::vector{StepKind::kPutBack});
  // The copy of action 1 is listed through its own image only, and not a second time through the
  // image of action 3.
  EXPECT_EQ(removal::BackupsOf(contents), std::vector<std::string>{"C:\\TEMP\\L.BAK\\1.BAK"});
}

// An uninstall unregisters a component only when it goes with it; a rollback that puts back a
// replaced component registers it again.
TEST(RemovalPlanTest, RegistrationIsTakenBackOnlyWithItsComponent) {
  const std::string counts = platform::kSharedCountsKey;
  std::string log = Header() + Enable();
  log += Begin(0, "1", "PrivateFile", "\"C:\\A\\NEW.DLL\"");
  log += Before(1, "1", File("C:\\A\\NEW.DLL", false)) + Commit(0, "1");
  log += Begin(0, "2", "PrivateFile", "\"C:\\A\\OLD.DLL\"");
  log += Before(1, "2", FileOf("2", "C:\\A\\OLD.DLL", true)) + Commit(0, "2");
  log += Begin(0, "3", "SharedFile", "\"C:\\A\\SHARED.DLL\"");
  log += Before(1, "3", File("C:\\A\\SHARED.DLL", false));
  // The value's name is spelled differently from the path in the action. The plan has to match the
  // two without regard to case, or it would miss that the component is shared.
  log += Before(1, "3", Value(counts, "C:\\A\\Shared.dll", false)) + Commit(0, "3");
  log += Begin(0, "4", "SystemFile", "\"C:\\W\\SYS.DLL\"");
  log += Before(1, "4", File("C:\\W\\SYS.DLL", false)) + Commit(0, "4");
  // The registrations get the ids 5 to 8 in the order of the files, so newest first they come out
  // as SYS, SHARED, OLD and NEW.
  int id = 5;
  for (const char* file :
       {"C:\\A\\NEW.DLL", "C:\\A\\OLD.DLL", "C:\\A\\SHARED.DLL", "C:\\W\\SYS.DLL"}) {
    std::string number = std::to_string(id++);
    log += Begin(0, number, "DllSelfRegister", "\"" + std::string(file) + "\"") + Commit(0, number);
  }
  InstallLogContents contents = ParseInstallLog(log);
  ASSERT_TRUE(contents.sound()) << platform::DescribeProblems(contents);

  std::vector<removal::ActionUndo> uninstall =
      removal::PlanRemoval(contents, RemovalMode::kUninstall);
  // Eight actions, of which the first four in the plan are the registrations. They come before the
  // files for a reason: a DLL has to be on disk to be unregistered.
  ASSERT_EQ(uninstall.size(), 8u);
  EXPECT_TRUE(uninstall[0].steps.empty()) << "a system file stays, and so does its registration";
  ASSERT_EQ(KindsOf(uninstall[1]), std::vector{StepKind::kUnregisterDll});
  // The name is the one of the count's value, as written there, and not the path of the
  // registration.
  EXPECT_EQ(uninstall[1].steps[0].value_name, "C:\\A\\Shared.dll")
      << "a shared one is unregistered only once no other program counts on it";
  EXPECT_TRUE(uninstall[2].steps.empty()) << "one that was there before stays registered";
  ASSERT_EQ(KindsOf(uninstall[3]), std::vector{StepKind::kUnregisterDll});
  // An empty name tells that no count has a say, so the component is unregistered without asking
  // for one.
  EXPECT_TRUE(uninstall[3].steps[0].value_name.empty());

  std::vector<removal::ActionUndo> rollback =
      removal::PlanRemoval(contents, RemovalMode::kRollback);
  ASSERT_EQ(rollback.size(), 8u);
  // A rollback takes back each of the four registrations, also those of the replaced and of the
  // system file, where an uninstall has no step.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(KindsOf(rollback[i]), std::vector{StepKind::kUnregisterDll});
  // The order of the two steps matters: the old file must be back in place before it is
  // registered, or the new one would be registered once more.
  EXPECT_EQ(KindsOf(rollback[6]), (std::vector{StepKind::kPutBack, StepKind::kRegisterDll}))
      << "the replaced one comes back registered";
  EXPECT_EQ(rollback[6].steps[1].path, "C:\\A\\OLD.DLL");
  // NEW.DLL was absent before, so putting back its image means deleting it, and nothing is left to
  // register.
  EXPECT_EQ(KindsOf(rollback[7]), std::vector{StepKind::kPutBack}) << "a new one just goes";
}

// A remote server as any component; but the tool needs the address a server was registered
// with, so one that a rollback puts back cannot be registered again, and says so.
TEST(RemovalPlanTest, ARemoteServerIsUnregisteredWithItsRegistrationFile) {
  std::string log = Header() + Enable();
  log += Begin(0, "1", "PrivateFile", "\"C:\\A\\NEW.VBR\"");
  log += Before(1, "1", File("C:\\A\\NEW.VBR", false)) + Commit(0, "1");
  log += Begin(0, "2", "PrivateFile", "\"C:\\A\\OLD.VBR\"");
  log += Before(1, "2", FileOf("2", "C:\\A\\OLD.VBR", true)) + Commit(0, "2");
  // The registrations are actions 3 and 4, each for the file that action 1 or 2 brought, so in the
  // plans OLD.VBR comes before NEW.VBR.
  log += Begin(0, "3", "RemoteRegister", "\"C:\\A\\NEW.VBR\"") + Commit(0, "3");
  log += Begin(0, "4", "RemoteRegister", "\"C:\\A\\OLD.VBR\"") + Commit(0, "4");
  InstallLogContents contents = ParseInstallLog(log);
  ASSERT_TRUE(contents.sound()) << platform::DescribeProblems(contents);

  std::vector<removal::ActionUndo> uninstall =
      removal::PlanRemoval(contents, RemovalMode::kUninstall);
  ASSERT_EQ(uninstall.size(), 4u);
  EXPECT_TRUE(uninstall[0].steps.empty()) << "its file was there before: it stays registered";
  ASSERT_EQ(KindsOf(uninstall[1]), std::vector{StepKind::kUnregisterRemote});
  // The step names the registration file, which is why it is planned ahead of the step that
  // removes that file.
  EXPECT_EQ(uninstall[1].steps[0].path, "C:\\A\\NEW.VBR");

  std::vector<removal::ActionUndo> rollback =
      removal::PlanRemoval(contents, RemovalMode::kRollback);
  ASSERT_EQ(rollback.size(), 4u);
  EXPECT_EQ(KindsOf(rollback[0]), std::vector{StepKind::kUnregisterRemote});
  EXPECT_EQ(KindsOf(rollback[1]), std::vector{StepKind::kUnregisterRemote});
  // The file itself still goes back. Only its registration is reported as something that cannot be
  // undone, in the place where a DLL would get its step to register.
  ASSERT_EQ(KindsOf(rollback[2]), (std::vector{StepKind::kPutBack, StepKind::kCannotUndo}));
  EXPECT_EQ(rollback[2].steps[1].reason, removal::Reason::kRemoteNotRegisteredAgain);
  EXPECT_EQ(rollback[2].steps[1].path, "C:\\A\\OLD.VBR");
}

}  // namespace

namespace removal_trust {

using removal::JudgeLog;
using removal::LogTrust;
using removal::LogVouch;

// What the installer closed, what the uninstall entry says of it, and what may follow it.
TEST(LogTrustTest, OnlyTheLogTheInstallerClosedWithTheRemovalProgramsMarksIsTrusted) {
  // Complete as the installer leaves it, down to the DISABLE record. The rows below are this text
  // with something added, changed or cut off.
  const std::string closed = Header() + Enable() + Begin(0, "1", "SharedFile", "\"C:\\W\\Q.DLL\"") +
                             Commit(0, "1") +
                             EncodeLogRecord(0, LogRecordKind::kDisable, {"2024-05-01T09:31:00Z"});
  // The entry vouches for a number of bytes and their digest. With the size known, the closed part
  // can be checked by itself and the marks that the removal program adds behind it do not spoil
  // the digest.
  const LogVouch vouch{static_cast<std::uint32_t>(closed.size()), platform::DigestOfBytes(closed)};
  // A count that was set and an action undone: the two kinds of records that a removal adds to a
  // closed log.
  const std::string marks = EncodeLogRecord(0, LogRecordKind::kCount, {"1", "3"}) + Undone("1");
  struct Case {
    const char* name;
    std::string bytes;
    // No entry at all and an entry with neither size nor digest are different cases, written
    // std::nullopt and LogVouch{}.
    std::optional<LogVouch> entry;
    RemovalMode mode;
    LogTrust trust;
  };
  // Behind the vouched bytes only marks and a torn last mark are accepted; a new session or a
  // record of an unknown kind makes the log a changed one. "Changed within" swaps the first 15
  // bytes for 15 others, so the size still fits and only the digest tells. A rollback accepts a
  // missing or unfinished entry, since it may run before the installer has completed one, but a
  // complete entry that does not fit counts against the log there too.
  const Case cases[] = {
      {"as closed", closed, vouch, RemovalMode::kUninstall, LogTrust::kTrusted},
      {"with the removal program's marks", closed + marks, vouch, RemovalMode::kUninstall,
       LogTrust::kTrusted},
      {"with a torn mark", closed + "UNDONE\t1\t~", vouch, RemovalMode::kUninstall,
       LogTrust::kTrusted},
      {"a session appended",
       closed + Enable() + Begin(0, "2", "PrivateFile", "\"C:\\V\"") + Commit(0, "2"), vouch,
       RemovalMode::kUninstall, LogTrust::kChanged},
      {"an unknown record appended", closed + EncodeLogRecord(0, "LATER", {"x"}), vouch,
       RemovalMode::kUninstall, LogTrust::kChanged},
      {"changed within", "INSTALL-LOG\t1\t3" + closed.substr(15), vouch, RemovalMode::kUninstall,
       LogTrust::kChanged},
      {"cut short", closed.substr(0, closed.size() - 2), vouch, RemovalMode::kUninstall,
       LogTrust::kChanged},
      {"rolled back, changed", closed + Enable(), vouch, RemovalMode::kRollback,
       LogTrust::kChanged},
      {"no entry", closed, std::nullopt, RemovalMode::kUninstall, LogTrust::kNoEntry},
      {"no entry, rolled back", closed, std::nullopt, RemovalMode::kRollback, LogTrust::kTrusted},
      {"an entry without a digest", closed, LogVouch{vouch.size, ""}, RemovalMode::kUninstall,
       LogTrust::kUnfinished},
      {"an entry without a size", closed, LogVouch{std::nullopt, vouch.digest},
       RemovalMode::kUninstall, LogTrust::kUnfinished},
      {"an unfinished entry, rolled back", closed + Enable(), LogVouch{}, RemovalMode::kRollback,
       LogTrust::kTrusted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallLogContents log = ParseInstallLog(c.bytes);
    // JudgeLog gets both the bytes, which the digest is about, and the parsed records of the same
    // bytes. Passing a log parsed from other bytes would make the answer worthless.
    EXPECT_EQ(JudgeLog(c.bytes, log, c.entry, c.mode), c.trust);
  }
}

// What the removal program found on record in the log steers it: the value the installation
// wrote (an uninstall compares with it), the file it registered, the count an earlier run set.
TEST(RemovalPlanTest, WhatTheInstallationLeftAndWhatAnEarlierRunSetGoIntoTheSteps) {
  BeforeImage old_value = Value("HKEY_CLASSES_ROOT\\.qld", "", true);
  BeforeImage written = old_value;
  // Nineteen characters and the zero that ends the text in the registry. The length is given so
  // that this zero becomes part of the data.
  written.value_data = std::string("Quillora.Document.4\0", 20);
  BeforeImage registered = Of(BeforeKind::kFile, "C:\\Q\\S.DLL", true);
  registered.size = 12;
  registered.digest = kDigest;
  // Builds an INSTALLED record in the way Before() builds a BEFORE, the id first and then the
  // fields. The depth is a parameter because such a record may stand inside its action or, at
  // depth 0, after it.
  auto installed = [](unsigned depth, const std::string& id, const BeforeImage& image) {
    std::vector<std::string> fields{id};
    for (std::string& field : platform::EncodeInstalledImage(image)) fields.push_back(field);
    return EncodeLogRecord(depth, LogRecordKind::kInstalled, fields);
  };
  // Action 1 has two INSTALLED records: the first, inside the action, says the value is absent,
  // and the second, after the COMMIT, gives the data. The later one has to win, since it describes
  // what the installation left in the end.
  InstallLogContents log = ParseInstallLog(
      Header() + Enable() + Begin(0, "1", "RegValue", "\"HKEY_CLASSES_ROOT\\.qld\", \"\"") +
      Before(1, "1", old_value) + installed(1, "1", Value("HKEY_CLASSES_ROOT\\.qld", "", false)) +
      Commit(0, "1") +
      // The registry file's values are on record once merged, after their actions closed.
      installed(0, "1", written) + Begin(0, "2", "PrivateFile", "\"C:\\Q\\S.DLL\"") +
      Before(1, "2", File("C:\\Q\\S.DLL", false)) + Commit(0, "2") +
      Begin(0, "3", "DllSelfRegister", "\"C:\\Q\\S.DLL\"") + installed(1, "3", registered) +
      Commit(0, "3") + Begin(0, "4", "SharedFile", "\"C:\\W\\R.DLL\"") +
      Before(1, "4", File("C:\\W\\R.DLL", false)) + Commit(0, "4") +
      EncodeLogRecord(0, LogRecordKind::kDisable, {"2024-05-01T09:31:00Z"}) +
      EncodeLogRecord(0, LogRecordKind::kCount, {"4", "1"}));
  ASSERT_TRUE(log.sound()) << platform::DescribeProblems(log);

  std::vector<removal::ActionUndo> plan = removal::PlanRemoval(log, RemovalMode::kUninstall);
  ASSERT_EQ(plan.size(), 4u);
  // The COUNT record names action 4 and the number 1, and the step hands that number on. Without
  // it a second run could not see that the count has already been set.
  EXPECT_EQ(plan[0].steps.at(0).count_set, std::optional<std::uint32_t>(1));
  ASSERT_EQ(KindsOf(plan[1]), std::vector{StepKind::kUnregisterDll});
  // What was registered, with its size of 12 and its digest, goes along so that the file found at
  // removal can be compared with it.
  EXPECT_EQ(plan[1].steps[0].installed, registered);
  ASSERT_EQ(KindsOf(plan[3]), std::vector{StepKind::kPutBack})
      << "a value written over is put back, the one as written last is compared";
  // In the test of the whole installation an uninstall has no step for a value that was there
  // before. The difference is the INSTALLED record: only when the log says what was written can an
  // uninstall tell its own value from one the user changed later.
  EXPECT_EQ(plan[3].steps[0].image, old_value);
  EXPECT_EQ(plan[3].steps[0].installed, written);
}

}  // namespace removal_trust

// The copy engine's files made on the way: a rollback deletes one still there, an uninstall
// has nothing to do with what has such a name by then.
TEST(RemovalPlanTest, TemporaryFilesAreTakenBackByARollbackOnly) {
  // Action 2 begins inside action 1 and is committed at depth 1 before the outer one closes.
  InstallLogContents log = ParseInstallLog(
      Header() + Enable() + Begin(0, "1", "PrivateFile", "\"C:\\Q\\A.TXT\"") +
      Before(1, "1", File("C:\\Q\\A.TXT", false)) +
      Begin(1, "2", "TemporaryFile", "\"C:\\Q\\~INS0001.TMP\"") +
      Before(2, "2", File("C:\\Q\\~INS0001.TMP", false)) + Commit(1, "2") + Commit(0, "1"));
  std::vector<removal::ActionUndo> rollback = removal::PlanRemoval(log, RemovalMode::kRollback);
  ASSERT_EQ(rollback.size(), 2u);
  // The inner action began later, so it has the higher id and is undone before the action around
  // it.
  EXPECT_EQ(rollback[0].id, 2u);
  EXPECT_EQ(rollback[0].steps.at(0).image, File("C:\\Q\\~INS0001.TMP", false));
  std::vector<removal::ActionUndo> uninstall = removal::PlanRemoval(log, RemovalMode::kUninstall);
  // The temporary file's action is left out as a whole; it is not listed with an empty set of
  // steps.
  ASSERT_EQ(uninstall.size(), 1u);
  EXPECT_EQ(uninstall[0].id, 1u);
}

// Profile entries go back to their before-images newest first; the file an entry's action found
// absent goes, once empty, with the first such action of the file that the mode undoes (aborted
// ones count in a rollback only). An uninstall puts back only what it finds still as written.
TEST(RemovalPlanTest, ProfileEntriesGoBackAndTheFileTheyMadeGoesLast) {
  const std::string ini = "C:\\W\\TRAUTOMK.INI";
  // Makes one complete profile action: the image of the file, the image of the entry, the value
  // written ("new A" for key A) and then the closing record given by the caller, a COMMIT or an
  // ABORT.
  auto entry_action = [&](const std::string& id, const std::string& key, bool file_there,
                          std::optional<std::string> before, const std::string& close) {
    std::string data = "\"" + ini + "\", \"Settings\", \"" + key + "\"";
    // The image of the file serves to tell whether the action found the file there. It does not
    // become a step that puts the file back, even when the file existed.
    BeforeImage file = Of(BeforeKind::kFile, ini, file_there);
    std::vector<std::string> installed{id};
    for (std::string& field :
         platform::EncodeInstalledImage(Entry(ini, "Settings", key, "new " + key)))
      installed.push_back(field);
    return Begin(0, id, "ProfileEntry", data) + Before(1, id, file) +
           Before(1, id, Entry(ini, "Settings", key, before)) +
           EncodeLogRecord(1, LogRecordKind::kInstalled, installed) + close;
  };
  // The file is absent for the first two actions and there for the third. Action 1 was aborted, so
  // the two modes differ in which action is the first to have found the file missing.
  InstallLogContents log = ParseInstallLog(
      Header() + Enable() + entry_action("1", "A", false, std::nullopt, Abort(0, "1")) +
      entry_action("2", "B", false, std::nullopt, Commit(0, "2")) +
      entry_action("3", "C", true, "old", Commit(0, "3")));
  ASSERT_TRUE(log.sound()) << platform::DescribeProblems(log);

  std::vector<removal::ActionUndo> rollback = removal::PlanRemoval(log, RemovalMode::kRollback);
  ASSERT_EQ(rollback.size(), 3u);
  EXPECT_EQ(KindsOf(rollback[0]), std::vector{StepKind::kPutBack});
  EXPECT_EQ(rollback[0].steps[0].image, Entry(ini, "Settings", "C", "old"));
  // The path of the step is a text for the reader, made of file, section and key. The parts to
  // work with are in the image.
  EXPECT_EQ(rollback[0].steps[0].path, ini + " [Settings] C");
  EXPECT_EQ(KindsOf(rollback[1]), std::vector{StepKind::kPutBack});
  // Action 1 is the last to be undone, so the file goes only after its entries are back. Action 2
  // found the file absent as well but has no such step, or the file might be removed while an
  // entry is still to be handled.
  EXPECT_EQ(KindsOf(rollback[2]),
            (std::vector{StepKind::kPutBack, StepKind::kRemoveMadeProfileFile}));
  EXPECT_EQ(rollback[2].steps[1].path, ini);

  std::vector<removal::ActionUndo> uninstall = removal::PlanRemoval(log, RemovalMode::kUninstall);
  // The aborted action 1 does not count here, which makes action 2 the first one that found the
  // file absent; the step that removes the file moves to it.
  ASSERT_EQ(uninstall.size(), 2u);
  EXPECT_EQ(uninstall[0].steps.at(0).installed, Entry(ini, "Settings", "C", "new C"));
  EXPECT_EQ(KindsOf(uninstall[1]),
            (std::vector{StepKind::kPutBack, StepKind::kRemoveMadeProfileFile}));
  // The image says "absent", so putting it back means deleting the key.
  EXPECT_EQ(uninstall[1].steps[0].image, Entry(ini, "Settings", "B", std::nullopt));
}

// A Program Manager group or item is deleted through the server when the installation made it;
// one that was there before, or that no server told of, stays, and is told when no folder or
// link stands for it. The folders and links a shell of Start-menu folders made go first.
TEST(RemovalPlanTest, ProgramManagerGroupsAndItemsGoOnlyWhenTheInstallationMadeThem) {
  using removal::Reason;
  const std::string user = "C:\\U\\Programs\\Q (1)";
  const std::string common = "C:\\A\\Programs\\Q (1)";
  // The first file of an action has its copy under 1.BAK, and the second link needs 1.2.BAK. With
  // FileOf alone both links would claim the same copy.
  const BeforeImage user_link = FileOf("1", user + "\\Read, me.lnk", true);
  BeforeImage common_link = FileOf("1", common + "\\Read, me.lnk", true);
  common_link.backup = "C:\\TEMP\\L.BAK\\1.2.BAK";
  const std::vector<BeforeImage> no_shell;
  const std::vector<BeforeImage> folders = {Of(BeforeKind::kDirectory, user, false),
                                            Of(BeforeKind::kDirectory, common, false)};
  const std::vector<BeforeImage> new_links = {File(user + "\\Read, me.lnk", false),
                                              File(common + "\\Read, me.lnk", false)};
  const std::vector<BeforeImage> old_links = {user_link, common_link};
  using Expected = std::vector<std::pair<StepKind, Reason>>;
  // Kind and reason are compared as a pair, since a step that cannot be undone says little without
  // its reason.
  const auto put_back = std::pair{StepKind::kPutBack, Reason::kNone};
  const auto delete_group = std::pair{StepKind::kDeleteProgManGroup, Reason::kNone};
  const auto delete_item = std::pair{StepKind::kDeleteProgManItem, Reason::kNone};
  const auto not_told = std::pair{StepKind::kCannotUndo, Reason::kProgManNotTold};
  struct Case {
    const char* name;
    std::string title;  // empty for a group
    // Empty when the server did not say, as in ProgMan().
    std::optional<bool> there;
    std::vector<BeforeImage> shell;
    RemovalMode mode;
    Expected steps;
  };
  // The rows combine what the server said with what the shell left, in both modes. Folders or
  // links add their own steps in front, and if they are there, a group or item that nobody told of
  // needs no report. An item replaced has a report in a rollback only, because an uninstall never
  // promises to bring the old one back.
  const Case cases[] = {
      {"a new group", "", false, no_shell, RemovalMode::kRollback, {delete_group}},
      {"a new group with folders",
       "",
       false,
       folders,
       RemovalMode::kUninstall,
       {put_back, put_back, delete_group}},
      {"a group there before", "", true, no_shell, RemovalMode::kRollback, {}},
      {"a group not told of", "", std::nullopt, no_shell, RemovalMode::kUninstall, {not_told}},
      {"a group not told of, with folders",
       "",
       std::nullopt,
       folders,
       RemovalMode::kRollback,
       {put_back, put_back}},
      {"a new item with links",
       "Read, me",
       false,
       new_links,
       RemovalMode::kRollback,
       {put_back, put_back, delete_item}},
      {"a new item", "Read, me", false, no_shell, RemovalMode::kUninstall, {delete_item}},
      {"an item replaced",
       "Read, me",
       true,
       no_shell,
       RemovalMode::kRollback,
       {{StepKind::kCannotUndo, Reason::kProgManReplaced}}},
      {"an item there before, uninstalled",
       "Read, me",
       true,
       no_shell,
       RemovalMode::kUninstall,
       {}},
      {"an item replaced, with saved links",
       "Read, me",
       true,
       old_links,
       RemovalMode::kRollback,
       {put_back, put_back}},
      {"an item not told of, with new links",
       "Read, me",
       std::nullopt,
       new_links,
       RemovalMode::kUninstall,
       {put_back, put_back}},
      {"an item not told of",
       "Read, me",
       std::nullopt,
       no_shell,
       RemovalMode::kRollback,
       {not_told}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BeforeImage image = ProgMan("Q (1)", c.title, c.there);
    std::string log = Header() + Enable();
    log += c.title.empty() ? Begin(0, "1", "ProgManGroup", "\"Q (1)\"")
                           : Begin(0, "1", "ProgManItem", "\"Q (1)\", \"" + c.title + "\"");
    // The image of the group or item is recorded ahead of the folders and links. Steps run in
    // reverse, which is what puts the server's step last.
    log += Before(1, "1", image);
    for (const BeforeImage& shell : c.shell) log += Before(1, "1", shell);
    InstallLogContents contents = ParseInstallLog(log + Commit(0, "1"));
    ASSERT_TRUE(contents.sound()) << platform::DescribeProblems(contents);
    std::vector<removal::ActionUndo> plan = removal::PlanRemoval(contents, c.mode);
    // One action is expected even in the rows without a step, so the list of steps can be read
    // below.
    ASSERT_EQ(plan.size(), 1u);
    Expected steps;
    for (const removal::UndoStep& step : plan[0].steps) steps.emplace_back(step.kind, step.reason);
    EXPECT_EQ(steps, c.steps);
    // What follows is about the server's step, which is the last one if there is any. When nothing
    // is planned, or the last step puts back a folder or link, there is none to look at.
    if (steps.empty() || steps.back() == put_back) continue;
    const removal::UndoStep& last = plan[0].steps.back();
    EXPECT_EQ(last.path, c.title.empty()
                             ? "Program Manager group \"Q (1)\""
                             : "Program Manager item \"Read, me\" of the group \"Q (1)\"");
    // A step that cannot be undone is only reported, so its text is checked and nothing else.
    if (last.kind == StepKind::kCannotUndo) continue;
    EXPECT_EQ(last.image, image);
    std::vector<std::string> shell_paths;
    for (const BeforeImage& shell : c.shell) shell_paths.push_back(shell.path);
    // The step that deletes a group or item also knows the folders or links that stood for it, in
    // the order of the log and not in the reverse order of the steps. The list is empty when the
    // shell made none.
    EXPECT_EQ(last.shell_paths, shell_paths);
  }
}
