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

  // Loads `fileName` from the running program's folder, else through the system's search.
  // A name with a "/" is loaded from exactly there. Never looks in the current folder.
  static std::unique_ptr<Library> Load(const std::string& fileName, std::string* error = nullptr);
  // The address of an exported symbol, or null.
  void* Symbol(const char* name) const;

 private:
  explicit Library(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace platform
