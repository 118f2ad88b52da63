#include "platform/library.h"

#include <dlfcn.h>
#include <link.h>

#include "platform/files.h"

namespace platform {
namespace {

void* Open(const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

// Loads `fileName` from `folder` when it is there; an empty folder is no folder (and never
// the current one).
void* OpenIn(const std::string& folder, const std::string& fileName) {
  if (folder.empty()) return nullptr;
  const std::string path = folder + "/" + fileName;
  return files::Exists(path) ? Open(path) : nullptr;
}

}  // namespace

Library::~Library() { ::dlclose(handle_); }

std::unique_ptr<Library> Library::Load(const std::string& fileName, std::string* error) {
  void* handle = nullptr;
  if (fileName.find('/') != std::string::npos) {
    handle = Open(fileName);
  } else {
    const std::string own = ModuleFolder(), program = files::ProgramFolder();
    handle = OpenIn(own, fileName);
    if (!handle && program != own) handle = OpenIn(program, fileName);
    // A bare name goes through the system's search, which never tries the current folder.
    if (!handle) handle = Open(fileName);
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

namespace {

// The entry of the loaded object that holds this code, or null.
link_map* OwnObject() {
  Dl_info info{};
  link_map* object = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&OwnObject), &info, reinterpret_cast<void**>(&object),
                RTLD_DL_LINKMAP) == 0) {
    return nullptr;
  }
  return object;
}

}  // namespace

std::string ModuleFolder() {
  const link_map* object = OwnObject();
  if (!object) return {};
  // The program itself has no name of its own in the list of loaded objects (the system would
  // offer argv[0], which may be relative to any folder); /proc names it exactly.
  const std::string name = object->l_name ? object->l_name : "";
  if (name.empty()) return files::ProgramFolder();
  // A relative name was found through a relative search folder: it says nothing reliable.
  if (name.front() != '/') return {};
  return name.substr(0, name.rfind('/'));
}

bool KeepOwnModuleLoaded() {
  const link_map* object = OwnObject();
  if (!object) return false;
  // The program itself is never unloaded.
  if (!object->l_name || !*object->l_name) return true;
  // Already loaded, so nothing is loaded anew; the handle is kept, never closed.
  return ::dlopen(object->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

}  // namespace platform
