#pragma once
// What the programs share that load a copy of the engine library from a folder of their own:
// binding an export by name and counting what differs from what was expected.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace module_caller {

inline int failures = 0;

inline void Expect(const char* what, long got, long expected) {
  if (got == expected) return;
  std::fprintf(stderr, "%s: %ld, expected %ld\n", what, got, expected);
  ++failures;
}

// The library of `folder`, loaded; the program ends when it cannot be.
inline void* LoadLibrary(const std::filesystem::path& folder) {
  void* library = dlopen((folder / "libvxdata_x64.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::exit(2);
  }
  return library;
}

template <typename F>
F Bind(void* library, const char* name) {
  auto function = reinterpret_cast<F>(dlsym(library, name));
  if (!function) {
    std::fprintf(stderr, "no %s\n", name);
    std::exit(2);
  }
  return function;
}

}  // namespace module_caller
