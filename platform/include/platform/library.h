#pragma once
// Shared libraries loaded at run time.
#include <memory>
#include <string>

namespace platform {

class Library {
 public:
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Loads `fileName` from the folder of the object that holds this code (ModuleFolder), else
  // from the running program's folder, else through the system's search. A name with a "/" is
  // loaded from exactly there. Never looks in the current folder.
  static std::unique_ptr<Library> Load(const std::string& fileName, std::string* error = nullptr);
  // The address of an exported symbol, or null.
  void* Symbol(const char* name) const;

 private:
  explicit Library(void* handle) : handle_(handle) {}
  void* handle_;
};

// The folder of the loaded object (the engine library, a module, or the program itself) that
// holds the platform code, so that a library finds the modules installed beside it whichever
// program loaded it. Empty when the system cannot tell.
std::string ModuleFolder();

// Keeps the loaded object that holds the platform code (as ModuleFolder) in the process until
// it ends, whoever unloads it later: for a library whose own modules keep threads that call
// into it. False when the system cannot tell the object or refuses.
bool KeepOwnModuleLoaded();

}  // namespace platform
