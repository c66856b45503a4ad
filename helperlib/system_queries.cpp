// OSVersion and RunningAsAdministrator: which Windows NT generation this is, and whether the
// caller holds the built-in Administrators group.

#include "helperlib/insthelp.h"

#include <vector>

#include "helperlib/os_version.h"
#include "installer/platform/win_handles.h"

static_assert(helperlib::kPlatformWindowsNt == VER_PLATFORM_WIN32_NT);
static_assert(sizeof(OSVERSIONINFOA) == 148);

namespace {

using platform::UniqueSid;

// The thread's token when it impersonates, else the process's; empty when the one that
// counts cannot be opened (a thread token is never passed over for the process's).
// The thread's token is opened with the thread's own rights (OpenAsSelf FALSE), those of the
// user it impersonates: a user who may not read their own token is not judged by it, nor
// by the process's, and gets 0.
platform::UniqueKernelHandle OpenCallerToken() {
  platform::UniqueKernelHandle token;
  if (::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, FALSE, token.put())) return token;
  if (::GetLastError() != ERROR_NO_TOKEN) return {};
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  return token;
}

bool TokenListsAdministrators(HANDLE token) {
  DWORD needed = 0;
  if (::GetTokenInformation(token, TokenGroups, nullptr, 0, &needed) ||
      ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return false;
  // Whole DWORDs: the size rounded up to a multiple of 4 and the alignment TOKEN_GROUPS needs.
  // On the heap rather than the stack, since the size is whatever the token asks for.
  std::vector<DWORD> buffer((needed + sizeof(DWORD) - 1) / sizeof(DWORD));
  DWORD size = static_cast<DWORD>(buffer.size() * sizeof(DWORD));
  if (!::GetTokenInformation(token, TokenGroups, buffer.data(), size, &needed)) return false;
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());

  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  UniqueSid administrators;
  if (!::AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  administrators.put()))
    return false;
  // Attributes are not looked at: a deny-only entry still names an administrator.
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    if (::EqualSid(groups->Groups[i].Sid, administrators.get())) return true;
  }
  return false;
}

}  // namespace

extern "C" LONG WINAPI OSVersion() {
  // The record without the service-pack fields, the form Windows NT 3.51 knows. When the
  // request fails the answer is 0, as for a zeroed record.
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!::GetVersionExA(&info)) return 0;
  return helperlib::OSVersionCode(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

extern "C" LONG WINAPI RunningAsAdministrator() {
  try {
    platform::UniqueKernelHandle token = OpenCallerToken();
    if (!token) return 0;
    return TokenListsAdministrators(token.get()) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
