#include "firststage/private_folder.h"

#include <windows.h>

#include <iterator>
#include <vector>

#include "installer/platform/win_handles.h"

namespace firststage {
namespace {

// Whole DWORDs, so that the structures read from the buffer are aligned.
std::vector<DWORD> AlignedBuffer(DWORD bytes) {
  return std::vector<DWORD>((bytes + sizeof(DWORD) - 1) / sizeof(DWORD));
}

// The TOKEN_USER of this process's token; empty (with the error) when it cannot be read.
std::vector<DWORD> ProcessUser() {
  platform::UniqueKernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return {};
  DWORD needed = 0;
  if (GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return {};
  std::vector<DWORD> user = AlignedBuffer(needed);
  if (!GetTokenInformation(token.get(), TokenUser, user.data(),
                           static_cast<DWORD>(user.size() * sizeof(DWORD)), &needed))
    return {};
  return user;
}

// Since Windows 2000 the system adds the parent folder's inheritable entries to a descriptor
// given at creation unless it is marked protected (a TEMP that grants Everyone access would
// pass that on); Windows NT 4.0 and 3.51 never add them and have no way to mark it.
bool ProtectFromInheritedEntries(SECURITY_DESCRIPTOR& descriptor) {
  using SetControl =
      BOOL(WINAPI*)(PSECURITY_DESCRIPTOR, SECURITY_DESCRIPTOR_CONTROL, SECURITY_DESCRIPTOR_CONTROL);
  auto set_control = reinterpret_cast<SetControl>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("advapi32.dll"), "SetSecurityDescriptorControl")));
  return !set_control || set_control(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

}  // namespace

bool CreatePrivateFolder(const std::string& path) {
  std::vector<DWORD> user = ProcessUser();
  if (user.empty()) return false;
  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  platform::UniqueSid administrators, system;
  if (!AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, administrators.put()) ||
      !AllocateAndInitializeSid(&nt_authority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                                system.put()))
    return false;
  const PSID trustees[] = {administrators.get(), system.get(),
                           reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid};

  DWORD acl_size = sizeof(ACL);
  for (PSID sid : trustees)
    acl_size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
  std::vector<DWORD> acl_buffer = AlignedBuffer(acl_size);
  auto* acl = reinterpret_cast<ACL*>(acl_buffer.data());
  if (!InitializeAcl(acl, acl_size, ACL_REVISION)) return false;
  // AddAccessAllowedAceEx, which takes the inheritance flags, is Windows NT 4.0's: the entry is
  // added plain and its flags set in place.
  for (DWORD index = 0; index < std::size(trustees); ++index) {
    void* entry = nullptr;
    if (!AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, trustees[index]) ||
        !GetAce(acl, index, &entry))
      return false;
    static_cast<ACE_HEADER*>(entry)->AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  }

  SECURITY_DESCRIPTOR descriptor;
  if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
      !ProtectFromInheritedEntries(descriptor))
    return false;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};
  return CreateDirectoryA(path.c_str(), &attributes) != FALSE;
}

}  // namespace firststage
