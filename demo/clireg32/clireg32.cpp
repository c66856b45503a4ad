// A stand-in for the remote-registration tool CLIREG32.EXE, which the installer runs for each
// remote automation server it installs:
//
//   CLIREG32.EXE /s "<address>" /p <protocol> /a <level>  /nologo  /t "<type library>" "<file.VBR>"
//   CLIREG32.EXE /u "<file.VBR>"
//
// It appends the command line it was given to CLIREG32.TXT beside itself, then registers the
// server that the remote registration file describes (its format is in docs/packaging.md): the
// file's "CLSID=", "ProgID=" and "AppDescription=" lines give the class, under
// HKEY_CLASSES_ROOT\CLSID\<class> with the description as its default value and a
// "RemoteServer" key holding the address, protocol, authentication level and type library; the
// ProgID names the class. With /u (an option of this stand-in's own, which the removal program
// uses) it takes back exactly what that registration wrote: the RemoteServer key's four values,
// the class's default value while it is still the file's description and the ProgID's class
// while it still names this class, and each key of those that is left empty; what another
// program keeps there stays. Exit code 0 when registered or unregistered, 1 (with the reason in
// CLIREG32.TXT) for a command line or file it cannot use or a registry it cannot change.

#include <windows.h>

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "firststage/first_stage.h"
#include "installer/platform/setup_error.h"
#include "installer/platform/text_line_reader.h"
#include "installer/platform/win_handles.h"

namespace {

// The first line of a remote registration file; the number is the format's version, so a file
// of a later format is refused rather than misread.
constexpr char kRegistrationFileHeader[] = "QUILLORA REMOTE SERVER FILE 1";

std::string OwnDirectory() {
  char path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text(path, length < MAX_PATH ? length : 0);
  return text.substr(0, text.find_last_of('\\') + 1);
}

void Record(const std::string& line) {
  platform::UniqueFile file(CreateFileA((OwnDirectory() + "CLIREG32.TXT").c_str(), FILE_APPEND_DATA,
                                        FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                        nullptr));
  const std::string text = line + "\r\n";
  DWORD written = 0;
  if (file) WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

struct Request {
  bool unregister = false;
  std::string address, protocol, level, type_library, registration_file;
};

std::optional<Request> ReadRequest(const std::vector<std::string>& words) {
  Request request;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string word = Lower(words[i]);
    std::string* slot = word == "/s" ? &request.address
                        : word == "/p" ? &request.protocol
                        : word == "/a" ? &request.level
                        : word == "/t" ? &request.type_library
                                       : nullptr;
    if (slot) {
      if (++i == words.size()) return std::nullopt;
      *slot = words[i];
    } else if (word == "/nologo") {
    } else if (word == "/u") {
      request.unregister = true;
    } else if (word[0] != '/' && request.registration_file.empty()) {
      request.registration_file = words[i];
    } else {
      return std::nullopt;
    }
  }
  if (request.registration_file.empty()) return std::nullopt;
  const bool registers =
      !request.address.empty() && !request.protocol.empty() && !request.level.empty();
  const bool names_details = !request.address.empty() || !request.protocol.empty() ||
                             !request.level.empty() || !request.type_library.empty();
  if (request.unregister ? names_details : !registers) return std::nullopt;
  return request;
}

struct RegistrationFile {
  std::string refusal;  // why the file cannot be used; empty when it can
  std::map<std::string, std::string> values;  // its "Key=Value" lines, keys in lower case
};

RegistrationFile ReadRegistrationFile(const std::string& path) {
  try {
    platform::TextLineReader file(path);
    std::string line;
    if (!file.Next(line) || line != kRegistrationFileHeader)
      return {path + " is not a remote registration file: its first line is not " +
                  kRegistrationFileHeader, {}};
    RegistrationFile contents;
    while (file.Next(line)) {
      std::size_t equals = line.find('=');
      if (equals != std::string::npos)
        contents.values.emplace(Lower(line.substr(0, equals)), line.substr(equals + 1));
    }
    if (!contents.values.count("clsid")) contents.refusal = path + " names no CLSID";
    return contents;
  } catch (const platform::SetupError&) {
    return {path + " cannot be read", {}};
  }
}

bool SetValue(HKEY key, const char* name, const std::string& value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool Register(const Request& request, const std::string& clsid, const std::string& prog_id,
              const std::string& description) {
  platform::UniqueRegKey server, remote, prog_id_clsid;
  std::string class_key = "CLSID\\" + clsid;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, class_key.c_str(), server.put()) != ERROR_SUCCESS ||
      !SetValue(server.get(), "", description) ||
      RegCreateKeyA(server.get(), "RemoteServer", remote.put()) != ERROR_SUCCESS ||
      !SetValue(remote.get(), "NetworkAddress", request.address) ||
      !SetValue(remote.get(), "Protocol", request.protocol) ||
      !SetValue(remote.get(), "AuthenticationLevel", request.level) ||
      !SetValue(remote.get(), "TypeLibrary", request.type_library))
    return false;
  if (prog_id.empty()) return true;
  std::string prog_id_key = prog_id + "\\CLSID";
  return RegCreateKeyA(HKEY_CLASSES_ROOT, prog_id_key.c_str(), prog_id_clsid.put()) == ERROR_SUCCESS &&
         SetValue(prog_id_clsid.get(), "", clsid);
}

// The value goes while it still holds what the registration wrote; a value that is not there
// needs nothing.
bool DeleteValueHolding(HKEY key, const char* name, const std::string& written) {
  char data[1024] = {};
  DWORD type = 0, size = sizeof data - 1;
  LONG read = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  if (read == ERROR_FILE_NOT_FOUND) return true;
  if (read != ERROR_SUCCESS || type != REG_SZ || written != data) return read == ERROR_SUCCESS;
  return RegDeleteValueA(key, name) == ERROR_SUCCESS;
}

bool DeleteValue(HKEY key, const char* name) {
  LONG result = RegDeleteValueA(key, name);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

// The key goes when nothing is left in it; one that is not there needs nothing.
bool DeleteKeyIfEmpty(HKEY parent, const std::string& path) {
  platform::UniqueRegKey key;
  LONG opened = RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ, key.put());
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  DWORD subkeys = 0, values = 0;
  if (opened != ERROR_SUCCESS ||
      RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return false;
  key.reset();
  return subkeys != 0 || values != 0 || RegDeleteKeyA(parent, path.c_str()) == ERROR_SUCCESS;
}

bool Unregister(const std::string& clsid, const std::string& prog_id,
                const std::string& description) {
  const std::string class_key = "CLSID\\" + clsid;
  const std::string remote_key = class_key + "\\RemoteServer";
  bool done = true;
  {
    platform::UniqueRegKey remote, server;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, remote_key.c_str(), 0, KEY_SET_VALUE, remote.put()) ==
        ERROR_SUCCESS) {
      for (const char* name : {"NetworkAddress", "Protocol", "AuthenticationLevel", "TypeLibrary"})
        done = DeleteValue(remote.get(), name) && done;
    }
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, class_key.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                      server.put()) == ERROR_SUCCESS)
      done = DeleteValueHolding(server.get(), "", description) && done;
  }
  done = DeleteKeyIfEmpty(HKEY_CLASSES_ROOT, remote_key) && done;
  done = DeleteKeyIfEmpty(HKEY_CLASSES_ROOT, class_key) && done;
  if (prog_id.empty()) return done;
  const std::string prog_id_clsid_key = prog_id + "\\CLSID";
  {
    platform::UniqueRegKey prog_id_clsid;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, prog_id_clsid_key.c_str(), 0,
                      KEY_QUERY_VALUE | KEY_SET_VALUE, prog_id_clsid.put()) == ERROR_SUCCESS)
      done = DeleteValueHolding(prog_id_clsid.get(), "", clsid) && done;
  }
  done = DeleteKeyIfEmpty(HKEY_CLASSES_ROOT, prog_id_clsid_key) && done;
  return DeleteKeyIfEmpty(HKEY_CLASSES_ROOT, prog_id) && done;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int) {
  Record(std::string("CLIREG32.EXE ") + command_line);
  std::optional<Request> request = ReadRequest(firststage::CommandWords(command_line));
  if (!request) {
    Record(
        "  refused: usage: CLIREG32 /s address /p protocol /a level [/nologo] [/t typelib] "
        "file.VBR | CLIREG32 /u [/nologo] file.VBR");
    return 1;
  }
  RegistrationFile file = ReadRegistrationFile(request->registration_file);
  if (!file.refusal.empty()) {
    Record("  refused: " + file.refusal);
    return 1;
  }
  const std::map<std::string, std::string>& values = file.values;
  std::string description = values.count("appdescription") ? values.at("appdescription") : "";
  std::string prog_id = values.count("progid") ? values.at("progid") : "";
  if (request->unregister) {
    if (!Unregister(values.at("clsid"), prog_id, description)) {
      Record("  refused: the registry entries cannot be removed");
      return 1;
    }
    Record("  unregistered " + values.at("clsid"));
    return 0;
  }
  if (!Register(*request, values.at("clsid"), prog_id, description)) {
    Record("  refused: the registry entries cannot be written");
    return 1;
  }
  Record("  registered " + values.at("clsid") + " at " + request->address + " over " + request->protocol);
  return 0;
}
