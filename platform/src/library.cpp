#include "platform/library.h"

#include <dlfcn.h>

#include "platform/files.h"

namespace platform {

Library::~Library() { ::dlclose(handle_); }

std::unique_ptr<Library> Library::Load(const std::string& fileName, std::string* error) {
  void* handle = nullptr;
  if (fileName.find('/') != std::string::npos) {
    handle = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  } else {
    const std::string beside = files::ProgramFolder() + "/" + fileName;
    if (files::Exists(beside)) handle = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A bare name goes through the system's search, which never tries the current folder.
    if (!handle) handle = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (!handle) {
    if (error) {
      const char* message = ::dlerror();
      *error = message ? message : "cannot load " + fileName;
    }
    return nullptr;
  }
  return std::unique_ptr<Library>(new Library(handle));
}

void* Library::Symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace platform
