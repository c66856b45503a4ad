/*
 * Reads registry values through a query function the caller may supply. The string reader builds
 * on the general one and narrows its result to REG_SZ text.
 */
#include "installer/platform/registry_value.h"

#include <algorithm>
#include <utility>

namespace platform {

LONG QueryRegistryValue(HKEY key, const std::string& name, DWORD& type, std::string& data,
                        const RegistryValueQuery& query) {
  DWORD read_type = 0;
  DWORD size = 0;
  LONG result = query(key, name.c_str(), nullptr, &read_type, nullptr, &size);
  if (result != ERROR_SUCCESS) return result;
  std::string read(size, '\0');
  // An empty value needs no second query; its type is already known from the first.
  if (size > 0) {
    result = query(key, name.c_str(), nullptr, &read_type, reinterpret_cast<BYTE*>(read.data()),
                   &size);
    if (result != ERROR_SUCCESS) return result;
    // The value may have shrunk between the queries: 10 bytes announced and 6 delivered leave 6,
    // without trailing padding.
    read.resize(std::min<std::size_t>(size, read.size()));
  }
  type = read_type;
  data = std::move(read);
  return ERROR_SUCCESS;
}

LONG QueryRegistryString(HKEY key, const std::string& name, std::string& text,
                         const RegistryValueQuery& query) {
  DWORD type = 0;
  // Read into a local, so a value of the wrong type never reaches text.
  std::string data;
  LONG result = QueryRegistryValue(key, name, type, data, query);
  if (result != ERROR_SUCCESS) return result;
  if (type != REG_SZ) return ERROR_UNSUPPORTED_TYPE;
  // The stored size counts the closing NUL, and a value written carelessly may hold more.
  text = data.substr(0, data.find('\0'));
  return ERROR_SUCCESS;
}

}  // namespace platform
