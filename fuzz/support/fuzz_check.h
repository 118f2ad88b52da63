#pragma once
// The promises a fuzz target checks beyond "no crash". A broken one ends the process with the
// promise and its place, as a crash would: libFuzzer keeps the input, a replay fails.
#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void Broken(const char* promise, const char* file, int line) {
  std::fprintf(stderr, "broken promise: %s (%s:%d)\n", promise, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(promise) \
  ((promise) ? static_cast<void>(0) : ::fuzz::Broken(#promise, __FILE__, __LINE__))
