#pragma once
// insthelp.dll as built in this build tree, loaded for a test and bound by plain export names.

#include <windows.h>

#include <stdexcept>
#include <string>

#include "installer/platform/win_handles.h"
#include "tests/support/test_support.h"

namespace testing_support {

class InsthelpLibrary {
 public:
  InsthelpLibrary()
      : path_(BuildOutputPath("bin/insthelp.dll")), module_(::LoadLibraryA(path_.c_str())) {
    if (!module_) {
      throw std::runtime_error("cannot load " + path_ + " (error " +
                               std::to_string(::GetLastError()) + ")");
    }
  }

  template <typename Function>
  Function Export(const char* name) const {
    FARPROC address = ::GetProcAddress(module_.get(), name);
    if (!address) throw std::runtime_error(path_ + " has no export named " + name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  }

  HMODULE module() const { return module_.get(); }

 private:
  std::string path_;
  platform::UniqueLibrary module_;
};

using NoArgumentExport = LONG(WINAPI*)();

}  // namespace testing_support
