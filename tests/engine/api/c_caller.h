/* What the callers of the engine written in C share: counting failed checks, binding an export
 * by name, ASCII paths as UTF-16, small files, the text of a saved log, and whether a library
 * is loaded. */
#pragma once

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "vxdata.h"

static int failures = 0;

#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                                   \
    }                                                                               \
  } while (0)

/* dlsym answers an object pointer; copying it is the portable way to a function pointer. */
static inline int Bind(void* library, const char* name, void* function, size_t size) {
  void* symbol = dlsym(library, name);
  if (!symbol) {
    fprintf(stderr, "no symbol %s\n", name);
    return 0;
  }
  memcpy(function, &symbol, size);
  return 1;
}

/* The library of `path`, loaded; null, said on stderr, when it cannot be. */
static inline void* OpenLibrary(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
  return library;
}

#define BIND(engine, field, name) \
  Bind((engine)->library, name, &(engine)->field, sizeof(engine)->field)

/* ASCII into UTF-16, for paths made here. */
static inline void Widen(const char* text, vx_char* out, size_t capacity) {
  size_t i = 0;
  for (; text[i] && i + 1 < capacity; ++i) out[i] = (vx_char)(unsigned char)text[i];
  out[i] = 0;
}

static inline int WriteFile(const char* path, const char* content) {
  FILE* file = fopen(path, "wb");
  if (!file) return 0;
  const size_t size = strlen(content);
  const int written = fwrite(content, 1, size, file) == size;
  return fclose(file) == 0 && written;
}

/* Whether UTF-16LE `bytes` hold the ASCII text `wanted`. */
static inline int Utf16Holds(const unsigned char* bytes, size_t size, const char* wanted) {
  const size_t length = strlen(wanted);
  for (size_t at = 0; at + 2 * length <= size; at += 2) {
    size_t i = 0;
    while (i < length && bytes[at + 2 * i] == (unsigned char)wanted[i] &&
           bytes[at + 2 * i + 1] == 0) {
      ++i;
    }
    if (i == length) return 1;
  }
  return 0;
}

/* Whether the library of `path` is loaded now. */
static inline int Loaded(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != NULL;
}
