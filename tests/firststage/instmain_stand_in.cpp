// Stands in for instmain.exe in the first stage's end-to-end tests: writes down what it was
// handed, in C:\instmain-stand-in.txt, and ends with exit code 6 (or the code in
// FIRSTSTAGE_STAND_IN_EXIT). What it records: its command line and the three values the
// installer would read from it, whether each named file is there, the log's text, where the
// log lies, the folder it was started from and who may open that folder, whether SETUP.LST is
// in the Windows directory, whether insthelp.dll can be loaded by its name, and the
// response-file variables of its environment. Like the installer, it takes the temporary log
// away when it ends with success (the installer places it next to the application), and leaves
// it for the removal program otherwise.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "installer/launch/command_line.h"
#include "installer/launch/staging_folder.h"
#include "installer/platform/whole_file.h"
#include "installer/platform/win_handles.h"
#include "installer/text/path_text.h"

namespace {

constexpr int kExitSuccess = 6;

std::string LogText(const std::string& path) {
  std::string bytes;
  return platform::ReadWholeFile(path, bytes) == ERROR_SUCCESS ? bytes : "(missing)";
}

std::string Presence(const std::string& path) {
  return GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES ? "missing" : "present";
}

std::string Variable(const char* name) {
  char value[MAX_PATH * 2] = {};
  DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length == 0 || length >= sizeof value ? "(not set)" : value;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

std::string OwnFolder() {
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return FolderOf(path);
}

std::string TemporaryDirectory() {
  char path[MAX_PATH + 1] = {};
  GetTempPathA(sizeof path, path);
  return FolderOf(path);
}

std::vector<DWORD> AlignedBuffer(DWORD bytes) { return std::vector<DWORD>((bytes + 3) / 4); }

// This process's TOKEN_USER: the user setup.exe runs as.
std::vector<DWORD> ProcessUser() {
  platform::UniqueKernelHandle token;
  DWORD needed = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
  std::vector<DWORD> user = AlignedBuffer(needed);
  if (!GetTokenInformation(token.get(), TokenUser, user.data(), needed, &needed)) return {};
  return user;
}

std::string SidText(PSID sid) {
  const SID_IDENTIFIER_AUTHORITY* authority = GetSidIdentifierAuthority(sid);
  unsigned long long value = 0;
  for (BYTE part : authority->Value) value = value << 8 | part;
  std::string text = "S-1-" + std::to_string(value);
  for (BYTE i = 0; i < *GetSidSubAuthorityCount(sid); ++i)
    text += "-" + std::to_string(*GetSidSubAuthority(sid, i));
  return text;
}

struct Entry {
  BYTE type;
  BYTE flags;
  ACCESS_MASK mask;
  std::string sid;
  bool operator==(const Entry&) const = default;
};

// The entries of the folder's access list as the system reads it back; nothing when the
// folder has no list at all (a folder open to everyone).
std::optional<std::vector<Entry>> AccessEntries(const std::string& folder) {
  DWORD needed = 0;
  GetFileSecurityA(folder.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
  std::vector<DWORD> descriptor = AlignedBuffer(needed);
  BOOL present = FALSE, defaulted = FALSE;
  ACL* acl = nullptr;
  if (!GetFileSecurityA(folder.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed,
                        &needed) ||
      !GetSecurityDescriptorDacl(descriptor.data(), &present, &acl, &defaulted) || !present || !acl)
    return std::nullopt;
  std::vector<Entry> entries;
  for (DWORD index = 0; index < acl->AceCount; ++index) {
    // Every entry kind starts as an allowed one does: header, mask, then the SID.
    ACCESS_ALLOWED_ACE* entry = nullptr;
    if (!GetAce(acl, index, reinterpret_cast<void**>(&entry))) return std::nullopt;
    entries.push_back(
        {entry->Header.AceType, entry->Header.AceFlags, entry->Mask, SidText(&entry->SidStart)});
  }
  return entries;
}

// Whether a folder made here with an access list reads back what it was given. Wine may keep
// none and make one up from the Unix mode of the file instead.
bool KeepsAccessLists(const std::string& directory, PSID user) {
  const std::string probe = directory + "\\stand-in-access-probe";
  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  platform::UniqueSid users;
  std::vector<DWORD> acl_buffer = AlignedBuffer(256);
  auto* acl = reinterpret_cast<ACL*>(acl_buffer.data());
  SECURITY_DESCRIPTOR descriptor;
  if (!AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0, users.put()) ||
      !InitializeAcl(acl, 256, ACL_REVISION) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, user) ||
      !AddAccessAllowedAce(acl, ACL_REVISION, FILE_GENERIC_READ, users.get()) ||
      !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE))
    return false;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  if (!CreateDirectoryA(probe.c_str(), &attributes)) return false;
  std::optional<std::vector<Entry>> read_back = AccessEntries(probe);
  RemoveDirectoryA(probe.c_str());
  // An entry for the Users group is one that no list made up from a mode holds.
  const Entry users_may_read{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_GENERIC_READ, SidText(users.get())};
  return read_back &&
         std::find(read_back->begin(), read_back->end(), users_may_read) != read_back->end();
}

std::string EntryText(const Entry& entry, const std::string& user) {
  std::string who = entry.sid == "S-1-5-32-544" ? "Administrators"
                    : entry.sid == "S-1-5-18"   ? "LocalSystem"
                    : entry.sid == user         ? "the installing user"
                                                : entry.sid;
  char rights[64];
  std::snprintf(rights, sizeof rights, "rights 0x%08lx", entry.mask);
  char flags[64];
  std::snprintf(flags, sizeof flags, "flags 0x%02x", entry.flags);
  return std::string(entry.type == ACCESS_ALLOWED_ACE_TYPE ? "allow " : "deny or other ") + who +
         ": " +
         (entry.mask == FILE_ALL_ACCESS || entry.mask == GENERIC_ALL ? "full access" : rights) +
         ", " +
         (entry.flags == (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)
              ? "inherited by files and folders"
              : flags);
}

std::string StagingReport(const std::string& log) {
  const std::string folder = OwnFolder();
  std::string report = "staging folder: " + folder + "\r\n";
  report += std::string("staging folder named as one: ") +
            (launch::IsStagingFolder(folder) ? "yes" : "no") + "\r\n";
  report += std::string("staging folder in the temporary directory: ") +
            (text::SameIgnoringCase(FolderOf(folder), TemporaryDirectory()) ? "yes" : "no") +
            "\r\n";
  report += text::SameIgnoringCase(FolderOf(log), folder)
                ? "temporary log in the staging folder: " + log.substr(folder.size() + 1) + "\r\n"
                : "temporary log outside the staging folder\r\n";

  std::vector<DWORD> user = ProcessUser();
  if (user.empty()) return report + "staging folder access: the user cannot be read\r\n";
  PSID user_sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
  report += std::string("access lists kept here: ") +
            (KeepsAccessLists(TemporaryDirectory(), user_sid) ? "yes" : "no") + "\r\n";
  std::optional<std::vector<Entry>> entries = AccessEntries(folder);
  if (!entries) return report + "staging folder access: no access list, open to everyone\r\n";
  for (const Entry& entry : *entries)
    report += "staging folder entry: " + EntryText(entry, SidText(user_sid)) + "\r\n";
  return report;
}

}  // namespace

int main() {
  const char* code_variable = std::getenv("FIRSTSTAGE_STAND_IN_EXIT");
  const int code = code_variable ? std::atoi(code_variable) : kExitSuccess;
  std::string arguments = launch::SkipProgramName(GetCommandLineA());
  std::string report = "command line: " + arguments + "\r\n";
  std::optional<launch::CommandLineValues> values = launch::SplitCommandLine(arguments);
  if (values) {
    report += "source directory: " + values->source_directory + " (" +
              Presence(values->source_directory) + ")\r\n";
    report += "temporary log: " + values->temporary_log_path + " (" +
              Presence(values->temporary_log_path) + ")\r\n";
    report += "removal program: " + values->removal_program_path + " (" +
              Presence(values->removal_program_path) + ")\r\n";
    report += "rest: [" + values->rest + "]\r\n";
    report += "log text:\r\n" + LogText(values->temporary_log_path) + "(end of log)\r\n";
    report += StagingReport(values->temporary_log_path);
  } else {
    report += "the command line does not split into three values\r\n";
  }
  char windows[MAX_PATH + 1] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  report += "SETUP.LST in the Windows directory: " + Presence(std::string(windows) + "\\SETUP.LST") + "\r\n";
  platform::UniqueLibrary helper(LoadLibraryA("insthelp.dll"));
  report += std::string("insthelp.dll: ") + (helper ? "loads" : "cannot be loaded") + "\r\n";
  for (const char* name : {"INSTMAIN_RESPONSE", "INSTMAIN_RECORD", "INSTMAIN_TRANSCRIPT"})
    report += std::string(name) + "=" + Variable(name) + "\r\n";

  platform::UniqueFile out(CreateFileA("C:\\instmain-stand-in.txt", GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!out || !WriteFile(out.get(), report.data(), static_cast<DWORD>(report.size()), &written, nullptr))
    return 1;
  if (values && code == kExitSuccess) DeleteFileA(values->temporary_log_path.c_str());
  return code;
}
