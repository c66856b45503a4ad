// The yardstick of the installation benchmark: the same files put in place by the bare system
// calls, with nothing around them, one after the other. The benchmark starts it exactly as it
// starts the installer and times it from outside, so the two figures differ only by what the
// installer does beyond the copies themselves.
//
// Usage: bare_install_loop copyfile|verinstall SOURCE_DIR DEST_DIR NAMES_FILE
//   copyfile    CopyFileA for each file
//   verinstall  VerInstallFileA for each file (source and destination under the same name)
//   NAMES_FILE  the file names, one a line, in the order the product lists them; a name may
//               begin with a directory ("D01\F00001.DAT"): the file is SOURCE_DIR's F00001.DAT
//               and goes into DEST_DIR\D01, made when the first of its files comes
// Makes DEST_DIR (its parent must exist), prints how many files it put there and exits with 0,
// or stops at the first failure, says which file and why, and exits with 1 (2 for a bad
// command line).

#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "installer/platform/system_error_text.h"
#include "installer/platform/whole_file.h"

namespace {

std::string WithBackslash(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The failure text for a file; empty when it was put in place.
std::string CopyWithCopyFile(const std::string& source_dir, const std::string& dest_dir,
                             const std::string& name) {
  if (CopyFileA((source_dir + name).c_str(), (dest_dir + name).c_str(), FALSE)) return "";
  return platform::SystemErrorText(GetLastError());
}

std::string InstallWithVerInstallFile(const std::string& source_dir, const std::string& dest_dir,
                                      const std::string& name) {
  // The system writes the name of a temporary copy it leaves behind into this buffer; it never
  // writes more than the length it is told. The headers declare the other names writable too,
  // hence the copies.
  std::string temporary_name(MAX_PATH + 1, '\0');
  UINT temporary_length = static_cast<UINT>(temporary_name.size());
  std::string source_name = name, dest_name = name, source = source_dir, dest = dest_dir,
              current = dest_dir;
  DWORD result =
      VerInstallFileA(0, source_name.data(), dest_name.data(), source.data(), dest.data(),
                      current.data(), temporary_name.data(), &temporary_length);
  if (result == 0) return "";
  char text[64];
  std::snprintf(text, sizeof text, "VerInstallFileA result 0x%08lX", result);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: bare_install_loop copyfile|verinstall SOURCE_DIR DEST_DIR NAMES_FILE\n");
    return 2;
  }
  const std::string mode = argv[1];
  auto put_in_place = mode == "copyfile"     ? CopyWithCopyFile
                      : mode == "verinstall" ? InstallWithVerInstallFile
                                             : nullptr;
  if (!put_in_place) {
    std::fprintf(stderr, "bare_install_loop: unknown mode %s\n", argv[1]);
    return 2;
  }
  const std::string source_dir = WithBackslash(argv[2]);
  const std::string dest_dir = WithBackslash(argv[3]);
  std::string names_text;
  if (DWORD error = platform::ReadWholeFile(argv[4], names_text)) {
    std::fprintf(stderr, "bare_install_loop: cannot read %s: %s\n", argv[4],
                 platform::SystemErrorText(error).c_str());
    return 1;
  }
  if (!CreateDirectoryA(dest_dir.c_str(), nullptr)) {
    std::fprintf(stderr, "bare_install_loop: cannot make %s: %s\n", dest_dir.c_str(),
                 platform::SystemErrorText(GetLastError()).c_str());
    return 1;
  }
  const std::vector<std::string> names = LinesOf(names_text);
  std::string made_directory;
  for (const std::string& name : names) {
    const std::size_t separator = name.rfind('\\');
    const std::string directory =
        separator == std::string::npos ? "" : WithBackslash(name.substr(0, separator));
    if (directory != made_directory) {
      if (!CreateDirectoryA((dest_dir + directory).c_str(), nullptr) &&
          GetLastError() != ERROR_ALREADY_EXISTS) {
        std::fprintf(stderr, "bare_install_loop: cannot make %s%s: %s\n", dest_dir.c_str(),
                     directory.c_str(), platform::SystemErrorText(GetLastError()).c_str());
        return 1;
      }
      made_directory = directory;
    }
    std::string failure =
        put_in_place(source_dir, dest_dir + directory, name.substr(separator + 1));
    if (!failure.empty()) {
      std::fprintf(stderr, "bare_install_loop: %s: %s\n", name.c_str(), failure.c_str());
      return 1;
    }
  }
  std::printf("%zu files put in %s\n", names.size(), dest_dir.c_str());
  return 0;
}
