#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/helperlib/insthelp_loader.h"

namespace testing_support {
namespace {

class RunningAsAdministratorTest : public ::testing::Test {
 protected:
  // Runs work on a fresh thread that first takes on a token of its own with take_token
  // (which reports whether it could); the thread reverts before it ends.
  static void OnImpersonatingThread(const std::function<bool()>& take_token,
                                    const std::function<void()>& work) {
    Job job{take_token, work};
    // A thread of the system's own: the binaries' thread model offers no std::thread.
    platform::UniqueKernelHandle thread(::CreateThread(nullptr, 0, RunJob, &job, 0, nullptr));
    ASSERT_TRUE(thread) << "cannot start a thread, error " << ::GetLastError();
    ::WaitForSingleObject(thread.get(), INFINITE);
  }
  struct Job {
    const std::function<bool()>& take_token;
    const std::function<void()>& work;
  };
  static DWORD WINAPI RunJob(void* parameter) {
    const Job& job = *static_cast<const Job*>(parameter);
    if (!job.take_token()) {
      ADD_FAILURE() << "the thread could not take on its token, error " << ::GetLastError();
      return 0;
    }
    job.work();
    ::RevertToSelf();
    return 0;
  }
  LONG AnswerOnImpersonatingThread(const std::function<bool()>& take_token) {
    LONG answer = -1;
    OnImpersonatingThread(take_token, [&] { answer = running_as_administrator_(); });
    return answer;
  }

  // A token for a thread to impersonate with: the process's own user and groups.
  platform::UniqueKernelHandle ImpersonationTokenOfProcess(SECURITY_ATTRIBUTES* attributes) {
    platform::UniqueKernelHandle process_token;
    platform::UniqueKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY,
                            process_token.put()) ||
        !::DuplicateTokenEx(process_token.get(), TOKEN_ALL_ACCESS, attributes,
                            SecurityImpersonation, TokenImpersonation, token.put())) {
      ADD_FAILURE() << "cannot duplicate the process token, error " << ::GetLastError();
    }
    return token;
  }

  InsthelpLibrary library_;
  NoArgumentExport running_as_administrator_ =
      library_.Export<NoArgumentExport>("RunningAsAdministrator");
};

using platform::UniqueSid;

UniqueSid AdministratorsSid() {
  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  UniqueSid sid;
  if (!::AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, sid.put()))
    ADD_FAILURE() << "cannot build the Administrators SID";
  return sid;
}

// The attributes of the Administrators entry in a token's group list; nothing when absent.
std::optional<DWORD> AdministratorsAttributes(HANDLE token) {
  DWORD needed = 0;
  ::GetTokenInformation(token, TokenGroups, nullptr, 0, &needed);
  std::vector<DWORD> buffer(needed / sizeof(DWORD) + 1);
  if (!::GetTokenInformation(token, TokenGroups, buffer.data(),
                             static_cast<DWORD>(buffer.size() * sizeof(DWORD)), &needed))
    return std::nullopt;
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  UniqueSid administrators = AdministratorsSid();
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    if (::EqualSid(groups->Groups[i].Sid, administrators.get()))
      return groups->Groups[i].Attributes;
  }
  return std::nullopt;
}

TEST_F(RunningAsAdministratorTest, TheWineUserIsAnAdministrator) {
  EXPECT_EQ(running_as_administrator_(), 1);
}

// The thread's token is opened with the thread's own rights. Wine 8 checks the access to a
// thread's token against the token the thread impersonates with whether OpenThreadToken is
// asked to open it as self or not, so no test here can tell the two apart.
TEST_F(RunningAsAdministratorTest, AThreadThatImpersonatesIsJudgedByItsOwnToken) {
  // Impersonating itself, the thread's own token holds the group.
  EXPECT_EQ(AnswerOnImpersonatingThread([] { return ::ImpersonateSelf(SecurityImpersonation); }),
            1);

  // A thread token that nobody may read: the answer is 0, not the process's 1, because the
  // thread's token is the one that counts and not being able to read it is a failure.
  SECURITY_DESCRIPTOR no_access;
  ASSERT_TRUE(::InitializeSecurityDescriptor(&no_access, SECURITY_DESCRIPTOR_REVISION));
  ACL empty_dacl;
  ASSERT_TRUE(::InitializeAcl(&empty_dacl, sizeof empty_dacl, ACL_REVISION));
  ASSERT_TRUE(::SetSecurityDescriptorDacl(&no_access, TRUE, &empty_dacl, FALSE));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, &no_access, FALSE};
  platform::UniqueKernelHandle unreadable = ImpersonationTokenOfProcess(&attributes);
  ASSERT_TRUE(unreadable);
  bool readable = true;
  LONG answer = -1;
  OnImpersonatingThread([&] { return ::SetThreadToken(nullptr, unreadable.get()) != FALSE; },
                        [&] {
                          platform::UniqueKernelHandle token;
                          readable = ::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, FALSE,
                                                       token.put());
                          answer = running_as_administrator_();
                        });
  ASSERT_FALSE(readable) << "the empty DACL should keep everyone from reading the token";
  EXPECT_EQ(answer, 0);
}

TEST_F(RunningAsAdministratorTest, ADenyOnlyAdministratorsEntryStillCounts) {
  platform::UniqueKernelHandle impersonation = ImpersonationTokenOfProcess(nullptr);
  ASSERT_TRUE(impersonation);
  UniqueSid administrators = AdministratorsSid();
  SID_AND_ATTRIBUTES disabled{administrators.get(), 0};
  platform::UniqueKernelHandle restricted;
  if (!::CreateRestrictedToken(impersonation.get(), 0, 1, &disabled, 0, nullptr, 0, nullptr,
                               restricted.put())) {
    GTEST_SKIP() << "CreateRestrictedToken is not supported here (error " << ::GetLastError()
                 << ")";
  }
  std::optional<DWORD> flags = AdministratorsAttributes(restricted.get());
  if (!flags || !(*flags & SE_GROUP_USE_FOR_DENY_ONLY)) {
    GTEST_SKIP() << "the restricted token does not mark the Administrators entry deny-only";
  }
  EXPECT_EQ(AnswerOnImpersonatingThread(
                [&] { return ::SetThreadToken(nullptr, restricted.get()) != FALSE; }),
            1);
}

}  // namespace
}  // namespace testing_support
