#pragma once
// A fuzz harness's check of a promise the code makes for any input: a broken one is a finding,
// so it says which promise broke and aborts, and libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

inline void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

}  // namespace fuzzing
