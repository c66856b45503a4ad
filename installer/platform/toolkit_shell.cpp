// Folders and links in the user's Start menu Programs folder, and where a shell of such folders
// keeps Program Manager groups and items.
#include <shlobj.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "installer/platform/setup_toolkit.h"
#include "installer/platform/shell_folder_path.h"
#include "installer/platform/win_handles.h"

namespace platform::toolkit {
namespace {

// The user's Start menu Programs folder, without a trailing backslash; empty when the shell
// cannot say.
std::string ProgramsFolder() { return ShellFolderPath(CSIDL_PROGRAMS); }

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A name that stays where it is put: no drive, no separator, not "." or "..".
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:") == std::string::npos;
}

// The user's and the all-users Programs folders, as far as the shell names them: where a shell
// of Start-menu folders makes a Program Manager group (Windows NT 4.0 puts a common group into
// the all-users one, Wine puts every group into the user's).
std::vector<std::string> GroupHoldingFolders() {
  std::vector<std::string> folders;
  for (int folder : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
    std::string path = ShellFolderPath(folder);
    if (!path.empty() && (folders.empty() || lstrcmpiA(folders[0].c_str(), path.c_str()) != 0))
      folders.push_back(path);
  }
  return folders;
}

// The levels of a folder name below Programs ("A\B" gives A, B), or nothing for a name that
// would lead out of Programs. Empty levels ("A\\B", a trailing backslash) are passed over.
std::optional<std::vector<std::string>> FolderLevels(const std::string& folder) {
  if (!folder.empty() && (folder[0] == '\\' || folder[0] == '/')) return std::nullopt;
  std::vector<std::string> levels;
  size_t start = 0;
  while (start <= folder.size()) {
    size_t end = folder.find_first_of("\\/", start);
    if (end == std::string::npos) end = folder.size();
    std::string level = folder.substr(start, end - start);
    if (!level.empty()) {
      if (!IsPlainName(level)) return std::nullopt;
      levels.push_back(level);
    }
    start = end + 1;
  }
  return levels;
}

// The full path of a folder below Programs, or empty when there is none.
std::string ProgramsSubfolder(const std::vector<std::string>& levels) {
  std::string path = ProgramsFolder();
  if (path.empty()) return "";
  for (const auto& level : levels) path += '\\' + level;
  return path;
}

// The directory a link's program starts in: the target's own ("C:\" for a program in a root).
std::string DirectoryOfTarget(const std::string& target) {
  size_t last = target.find_last_of("\\/");
  if (last == std::string::npos) return "";
  std::string directory = target.substr(0, last);
  if (directory.size() == 2 && directory[1] == ':') directory += '\\';
  return directory;
}

std::wstring WideText(const std::string& text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return L"";
  std::wstring wide(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length) != length) return L"";
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

}  // namespace

long CreateShellFolder(const std::string& folder) {
  ScopedComInit com;
  auto levels = FolderLevels(folder);
  if (!levels) return 0;
  std::string path = ProgramsFolder();
  if (path.empty()) return 0;
  for (const auto& level : *levels) {
    path += '\\' + level;
    if (!CreateDirectoryA(path.c_str(), nullptr) && !IsDirectory(path)) return 0;
  }
  return IsDirectory(path) ? 1 : 0;
}

std::vector<std::string> ShellFolderLevelPaths(const std::string& folder) {
  auto levels = FolderLevels(folder);
  if (!levels) return {};
  std::string path = ProgramsFolder();
  if (path.empty()) return {};
  std::vector<std::string> paths;
  for (const auto& level : *levels) {
    path += '\\' + level;
    paths.push_back(path);
  }
  return paths;
}

std::vector<std::string> ProgramGroupFolders(const std::string& group) {
  if (!IsPlainName(group)) return {};
  std::vector<std::string> folders = GroupHoldingFolders();
  for (std::string& folder : folders) folder += '\\' + group;
  return folders;
}

std::vector<std::string> ProgramItemLinks(const std::string& group, const std::string& title) {
  if (!IsPlainName(title)) return {};
  std::vector<std::string> links = ProgramGroupFolders(group);
  for (std::string& link : links) link += '\\' + title + ".lnk";
  return links;
}

std::string ShellLinkPath(const std::string& folder, const std::string& link_name) {
  auto levels = FolderLevels(folder);
  if (!levels || !IsPlainName(link_name)) return "";
  std::string directory = ProgramsSubfolder(*levels);
  return directory.empty() ? "" : directory + '\\' + link_name + ".lnk";
}

long CreateShellLink(const std::string& folder, const std::string& link_name,
                     const std::string& target, const std::string& arguments) {
  ScopedComInit com;
  auto levels = FolderLevels(folder);
  if (!levels || !IsPlainName(link_name) || target.empty()) return 0;
  std::string link_file = ShellLinkPath(folder, link_name);
  if (link_file.empty()) return 0;
  std::wstring link_path = WideText(link_file);
  if (link_path.empty()) return 0;

  ComPtr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.put_void())))
    return 0;
  if (FAILED(link->SetPath(target.c_str())) || FAILED(link->SetArguments(arguments.c_str())))
    return 0;
  std::string working_directory = DirectoryOfTarget(target);
  if (!working_directory.empty() && FAILED(link->SetWorkingDirectory(working_directory.c_str())))
    return 0;
  ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return 0;
  return SUCCEEDED(file->Save(link_path.c_str(), TRUE)) ? 1 : 0;
}

}  // namespace platform::toolkit
