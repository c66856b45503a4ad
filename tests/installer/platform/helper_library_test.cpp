#include "installer/platform/helper_library.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "installer/platform/setup_error.h"
#include "tests/support/test_support.h"

namespace platform {
namespace {

using testing_support::BuildOutputPath;

std::string InsthelpPath() { return BuildOutputPath("bin/insthelp.dll"); }
std::string FixturePath() {
  return BuildOutputPath("tests/installer/platform/helper_library_fixture.dll");
}

// Calls each of the six bound functions once, by the name it is bound to.
struct BoundCall {
  // Must match the export's spelling exactly, since the failure tests look for it in the error
  // text.
  const char* function_name;
  std::function<void(HelperLibrary&)> call;
};
// Both failure tests walk this table and expect every call to throw, so the arguments only have to
// be valid to pass.
const BoundCall kBoundCalls[] = {
    {"CreateShortcut", [](HelperLibrary& h) { h.CreateShortcut("a", "b", "c"); }},
    {"RunningAsAdministrator", [](HelperLibrary& h) { h.RunningAsAdministrator(); }},
    {"OSVersion", [](HelperLibrary& h) { h.OSVersion(); }},
    {"ModifyLogFile", [](HelperLibrary& h) { h.ModifyLogFile("a"); }},
    {"IsFile1Older", [](HelperLibrary& h) { h.IsFile1Older("a", "b"); }},
    {"ProgManDDE",
     [](HelperLibrary& h) {
       std::string buffer(kProgManDDEBufferSize, ' ');
       h.ProgManDDE(2, buffer, 0);
     }},
};

// The SetupError a call throws; fails the test when it throws none.
SetupError ErrorOf(const std::function<void()>& call) {
  // Exceptions of other types are not caught here and end the calling test.
  try {
    call();
  } catch (const SetupError& error) {
    return error;
  }
  ADD_FAILURE() << "the call threw no SetupError";
  // ADD_FAILURE records the failure but does not leave the function, so a value still has to be
  // returned.
  return SetupError(0, "");
}

TEST(HelperLibraryTest, BindsTheRealLibrary) {
  HelperLibrary binder(InsthelpPath());
  UniqueLibrary direct(::LoadLibraryA(InsthelpPath().c_str()));
  ASSERT_TRUE(direct);
  auto direct_export = [&](const char* name) {
    FARPROC address = ::GetProcAddress(direct.get(), name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<LONG(WINAPI*)()>(reinterpret_cast<void (*)()>(address))();
  };
  EXPECT_EQ(binder.OSVersion(), 2);  // the test bed reports Windows NT 4.0
  EXPECT_EQ(binder.OSVersion(), direct_export("OSVersion"));
  EXPECT_EQ(binder.RunningAsAdministrator(), direct_export("RunningAsAdministrator"));
  for (const BoundCall& bound : kBoundCalls)
    EXPECT_NE(::GetProcAddress(direct.get(), bound.function_name), nullptr) << bound.function_name;

  // The two file helpers answer through the binder as the library answers any caller.
  auto fixture = [](const char* name) {
    return BuildOutputPath("tests/installer/fileinstall/version_fixtures/" + std::string(name) +
                           ".dll");
  };
  EXPECT_EQ(binder.IsFile1Older(fixture("version_1_2_3_4"), fixture("version_1_2_3_5")), 1);
  EXPECT_EQ(binder.IsFile1Older(fixture("version_1_2_3_5"), fixture("version_1_2_3_4")), 0);
  testing_support::TempDirectory directory;
  const std::string log_path = directory / "PRINTER.LOG";
  std::string log = "kept\r\ntrmaker\r\n";
  for (int line = 1; line <= 11; ++line) log += "entry " + std::to_string(line) + "\r\n";
  testing_support::WriteFileBytes(log_path, log + "also kept\r\n");
  binder.ModifyLogFile(log_path);
  EXPECT_EQ(testing_support::ReadFileBytes(log_path), "kept\r\nalso kept\r\n");
}

TEST(HelperLibraryTest, EachCallReachesItsExportWithItsArguments) {
  HelperLibrary binder(FixturePath());
  // Lengths 4, 2 and 3 give 40000 + 200 + 3; swapping the first two arguments would give 20403.
  EXPECT_EQ(binder.CreateShortcut("1234", "12", "123"), 40203);
  EXPECT_EQ(binder.RunningAsAdministrator(), 7);
  EXPECT_EQ(binder.OSVersion(), 5);
  // 100 * 3 + 5; reversed arguments would give 503.
  EXPECT_EQ(binder.IsFile1Older("123", "12345"), 305);

  testing_support::TempDirectory directory;
  std::string log_path = directory / "INSTALL.LOG";
  binder.ModifyLogFile(log_path);
  // The export returns nothing, so the file's content is the evidence that the path arrived
  // intact.
  EXPECT_EQ(testing_support::ReadFileBytes(log_path), log_path);
}

TEST(HelperLibraryTest, ProgManDDEWritesIntoTheBuffersOwnStorage) {
  HelperLibrary binder(FixturePath());
  // The installer's buffer of 2048 blanks comes back as the library wrote it, size and all.
  std::string groups(kProgManDDEBufferSize, ' ');
  EXPECT_EQ(binder.ProgManDDE(2, groups, 0), 0);
  EXPECT_EQ(groups, std::string(2047, 'G') + '\0');

  // An input text reaches the library up to its end, and the third argument gets through.
  std::string group_name = "Quillora Rirovoz";
  EXPECT_EQ(binder.ProgManDDE(3, group_name, 17), 17);
  // Comparing through c_str() stops at the first zero, so this does not check the string's size
  // after the call.
  EXPECT_EQ(group_name.c_str(), std::string("QUILLORA RIROVOZ"));

  // A buffer too short for the group list is lengthened first, never written past.
  std::string short_buffer = "abc";
  // The fixture writes 2048 bytes whatever the string's size, so three characters of storage would
  // be overrun without the lengthening.
  binder.ProgManDDE(2, short_buffer, 0);
  EXPECT_EQ(short_buffer, std::string(2047, 'G') + '\0');
}

TEST(HelperLibraryTest, AMissingLibraryFailsTheCallNotTheConstruction) {
  testing_support::TempDirectory directory;
  std::string missing = directory / "insthelp.dll";
  HelperLibrary binder(missing);  // nothing is loaded yet, so nothing can fail yet
  for (const BoundCall& bound : kBoundCalls) {
    // One binder serves all the calls, so a failed load has to be reported again each time, with
    // the name of the function then called.
    SetupError error = ErrorOf([&] { bound.call(binder); });
    EXPECT_EQ(error.number(), kErrorHelperLibrary) << bound.function_name;
    EXPECT_NE(error.description().find(missing), std::string::npos) << error.description();
    EXPECT_NE(error.description().find(bound.function_name), std::string::npos)
        << error.description();
    EXPECT_EQ(error.description(), "The helper library \"" + missing +
                                       "\" cannot be loaded (Windows error 126), so its "
                                       "function \"" + bound.function_name +
                                       "\" cannot be called.");
    EXPECT_EQ(error.windows_error(), static_cast<std::uint32_t>(ERROR_MOD_NOT_FOUND));
  }
}

TEST(HelperLibraryTest, AMissingFunctionFailsWithItsName) {
  // A library that loads but has none of the six exports.
  HelperLibrary binder("kernel32.dll");
  // kernel32.dll loads successfully, so the failure comes from the export lookup and carries a
  // different Windows error from the missing library's.
  for (const BoundCall& bound : kBoundCalls) {
    SetupError error = ErrorOf([&] { bound.call(binder); });
    EXPECT_EQ(error.number(), kErrorHelperLibrary) << bound.function_name;
    EXPECT_NE(error.description().find("\"" + std::string(bound.function_name) + "\""),
              std::string::npos)
        << error.description();
    EXPECT_NE(error.description().find("kernel32.dll"), std::string::npos)
        << error.description();
    EXPECT_EQ(error.windows_error(), static_cast<std::uint32_t>(ERROR_PROC_NOT_FOUND));
  }
}

TEST(HelperLibraryTest, LoadsAtTheFirstCallAndKeepsTheLibraryUntilItGoes) {
  std::string path = InsthelpPath();
  {
    HelperLibrary binder(path);
    // GetModuleHandleA takes no reference, so these checks don't keep the DLL loaded; anything
    // else in the process still holding it would make this one fail.
    EXPECT_EQ(::GetModuleHandleA(path.c_str()), nullptr) << "loaded before any call";
    binder.OSVersion();
    HMODULE loaded = ::GetModuleHandleA(path.c_str());
    // Stops the test here, because two null handles would satisfy the later comparison.
    ASSERT_NE(loaded, nullptr);
    binder.RunningAsAdministrator();
    binder.OSVersion();
    EXPECT_EQ(::GetModuleHandleA(path.c_str()), loaded);
  }
  // Windows unloads a DLL when its reference count reaches zero, so a load the binder didn't
  // release would show up here.
  EXPECT_EQ(::GetModuleHandleA(path.c_str()), nullptr) << "still loaded after the binder went";
}

}  // namespace
}  // namespace platform
