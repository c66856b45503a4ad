// CreateShortcut through the real library: the link file on the desktop that all users share,
// read back through the shell's link object.

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "installer/platform/shell_folder_path.h"
#include "tests/helperlib/insthelp_loader.h"

namespace testing_support {
namespace {

using CreateShortcutExport = LONG(WINAPI*)(LPCSTR, LPCSTR, LPCSTR);

// The names in a directory, "." and ".." left out.
std::vector<std::string> EntriesOf(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  platform::UniqueFind find(::FindFirstFileA((directory + "\\*").c_str(), &entry));
  if (!find) return names;
  do {
    std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileA(find.get(), &entry));
  return names;
}

// The folder of the shared desktop, made for the test where the system lacks it; what was
// made, and whatever it then holds, goes with the object.
class AllUsersDesktop {
 public:
  AllUsersDesktop() : path_(platform::CommonDesktopFolder()) {
    EXPECT_FALSE(path_.empty());
    if (!testing_support::DirectoryExists(path_)) {
      EXPECT_TRUE(::CreateDirectoryA(path_.c_str(), nullptr)) << path_;
      made_ = true;
    }
  }
  AllUsersDesktop(const AllUsersDesktop&) = delete;
  AllUsersDesktop& operator=(const AllUsersDesktop&) = delete;
  ~AllUsersDesktop() {
    if (made_) RemoveTree(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
};

struct LinkContents {
  std::string target;
  std::string description;
};

LinkContents ReadLink(const std::string& path) {
  LinkContents contents;
  platform::ComPtr<IShellLinkA> link;
  platform::ComPtr<IPersistFile> file;
  std::wstring wide(path.begin(), path.end());
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                link.put_void())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, file.put_void())) ||
      FAILED(file->Load(wide.c_str(), STGM_READ))) {
    ADD_FAILURE() << "cannot load the link " << path;
    return contents;
  }
  char text[MAX_PATH] = {};
  EXPECT_TRUE(SUCCEEDED(link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH)));
  contents.target = text;
  char description[INFOTIPSIZE] = {};
  EXPECT_TRUE(SUCCEEDED(link->GetDescription(description, sizeof description)));
  contents.description = description;
  return contents;
}

class CreateShortcutTest : public ::testing::Test {
 protected:
  // As the installer's run time does before it calls the library.
  platform::ScopedComInit com_;
  InsthelpLibrary library_;
  CreateShortcutExport create_shortcut_ = library_.Export<CreateShortcutExport>("CreateShortcut");
};

TEST_F(CreateShortcutTest, SavesTheLinkOnTheSharedDesktop) {
  ASSERT_TRUE(com_.ok());
  AllUsersDesktop desktop;
  // A target not yet in place still gets its link.
  const std::string target = "C:\\Program Files\\Tarn Ridge\\tarn.exe";
  EXPECT_EQ(create_shortcut_(target.c_str(), "Tarn Ridge", "Tarn Ridge planner"), 1);
  const std::string link = desktop.path() + "\\Tarn Ridge.lnk";
  ASSERT_TRUE(FileExists(link));
  LinkContents contents = ReadLink(link);
  EXPECT_EQ(contents.target, target);
  EXPECT_EQ(contents.description, "Tarn Ridge planner");

  // A second save of the same name overwrites the link.
  EXPECT_EQ(create_shortcut_("C:\\TARN\\NEW.EXE", "Tarn Ridge", "Newer"), 1);
  EXPECT_EQ(ReadLink(link).target, "C:\\TARN\\NEW.EXE");
  EXPECT_EQ(EntriesOf(desktop.path()), std::vector<std::string>{"Tarn Ridge.lnk"});
}

TEST_F(CreateShortcutTest, WithoutTheSharedDesktopFolderNothingIsSaved) {
  ASSERT_TRUE(com_.ok());
  const std::string folder = platform::CommonDesktopFolder();
  const std::string aside = folder + " (aside)";
  ASSERT_TRUE(testing_support::DirectoryExists(folder));
  ASSERT_TRUE(::MoveFileA(folder.c_str(), aside.c_str()));
  EXPECT_EQ(create_shortcut_("C:\\TARN\\TARN.EXE", "Tarn Ridge", "Tarn Ridge"), 0);
  EXPECT_FALSE(testing_support::DirectoryExists(folder));
  ASSERT_TRUE(::MoveFileA(aside.c_str(), folder.c_str()));
}

TEST_F(CreateShortcutTest, APathOver260CharactersIsRefusedWithoutTouchingAFile) {
  ASSERT_TRUE(com_.ok());
  AllUsersDesktop desktop;
  // The longest name whose link path, with its terminating zero, fits in 260 characters.
  const std::string longest(259 - (desktop.path().size() + 1) - 4, 'n');
  EXPECT_EQ(create_shortcut_("C:\\TARN\\TARN.EXE", (longest + "n").c_str(), "Too long"), 0);
  EXPECT_TRUE(EntriesOf(desktop.path()).empty());
  EXPECT_EQ(create_shortcut_("C:\\TARN\\TARN.EXE", longest.c_str(), "Fits"), 1);
  EXPECT_EQ(EntriesOf(desktop.path()), std::vector<std::string>{longest + ".lnk"});
}

TEST_F(CreateShortcutTest, ANameNoFileCanHoldGivesNoLink) {
  ASSERT_TRUE(com_.ok());
  AllUsersDesktop desktop;
  EXPECT_EQ(create_shortcut_("C:\\TARN\\TARN.EXE", "a|b", "Tarn Ridge"), 0);
  EXPECT_TRUE(EntriesOf(desktop.path()).empty());
}

}  // namespace
}  // namespace testing_support
