#pragma once
// The removal of a test's scratch folder, whatever the test left in it. The checkers extract
// folders with the modes that an image gives them (r-x for every folder of a Rock Ridge tree),
// and a folder without write permission cannot be emptied by a user who is not root: each
// folder is made writable before the tree goes.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// Removes `path` and everything below it; nothing happens when it is not there. Never throws,
// so that it can run in a destructor; a folder that it could not remove fails the test that
// makes it anew.
inline void RemoveTree(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  const auto writable = [](const fs::path& folder) {
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  };
  std::error_code error;
  if (fs::is_directory(fs::symlink_status(path, error))) {
    writable(path);
    // A folder is made writable and searchable before the iterator goes into it.
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end;
         it.increment(error)) {
      if (!it->is_symlink(error) && it->is_directory(error)) writable(it->path());
    }
  }
  fs::remove_all(path, error);
}

// A test's name as one component of a path: the names of a parameterised test hold "/"
// ("Blank/FailedBlank", "FailsTheErase/AtOnce"), which would make a folder below one that
// nobody removes.
inline std::string AsPathComponent(std::string name) {
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

}  // namespace testsupport
