#pragma once
// Files and folders of the host. Paths are byte strings, "/"-separated, and may hold any byte
// but NUL; nothing here interprets them as text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

enum class Kind { File, Folder, Other };

struct Status {
  Kind kind = Kind::Other;
  uint64_t size = 0;
  // Seconds since 1970 UTC. Creation is the birth time where the file system keeps one,
  // else the modification time.
  int64_t creationTime = 0;
  int64_t modificationTime = 0;
  int64_t accessTime = 0;
  bool readOnly = false;
  bool hidden = false;  // the name starts with a dot
  // Together they name the file: two paths that reach one file (through links) give the same.
  uint64_t device = 0;
  uint64_t inode = 0;
};

// Follows links. Nothing when the path does not exist or cannot be examined.
std::optional<Status> GetStatus(const std::string& path);
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);

struct Entry {
  std::string name;  // the last component only
  Status status;
};

// The files and folders in `folder` whose names match `mask`, sorted by name (byte order).
// Masks ignore case; "*" and "*.*" match everything, dot files too. "." and ".." are never
// listed; links are followed; pipes, sockets and devices are skipped. Nothing when the folder
// cannot be read; an empty folder gives an empty list. `skipped`, when given, receives the
// names (matching the mask) that were left out: dangling links, pipes, sockets and devices.
std::optional<std::vector<Entry>> ListFolder(const std::string& folder,
                                             std::u16string_view mask = u"*",
                                             std::vector<std::string>* skipped = nullptr);
// The wildcard match of ListFolder: "*" any run, "?" one character, case ignored.
bool MatchesMask(std::u16string_view name, std::u16string_view mask);

std::optional<std::string> CurrentFolder();
// The folder that holds the running program.
std::string ProgramFolder();

// Sets modification and access times (seconds since 1970 UTC). Creation time cannot be set.
bool SetTimes(const std::string& path, int64_t modificationTime, int64_t accessTime);

bool MakeFolders(const std::string& path);
// Makes one folder; false when it exists already or its parent is missing.
bool MakeFolder(const std::string& path);
bool RemoveFile(const std::string& path);
// Removes a folder and everything below it, without following links.
bool RemoveTree(const std::string& path);

// Reads a whole file of at most `maxBytes`; nothing when it cannot be read or is larger.
std::optional<std::string> ReadFile(const std::string& path, uint64_t maxBytes);
// Writes a whole file through a temporary sibling and a rename, so that a reader never sees
// half of it. False when any step fails; the target is then unchanged.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> data);

// An open file. Every operation reports failure; short reads happen only at the end.
class File {
 public:
  enum class Mode { Read, ReadWrite, Create /* create or truncate */, Append };

  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static std::optional<File> Open(const std::string& path, Mode mode);

  bool IsOpen() const { return fd_ >= 0; }
  // Reads up to data.size() bytes at the current position; the count, or nothing on error.
  std::optional<size_t> Read(std::span<uint8_t> data);
  // Reads at an offset without moving the position.
  std::optional<size_t> ReadAt(uint64_t offset, std::span<uint8_t> data);
  // Writes all of data, or fails.
  bool Write(std::span<const uint8_t> data);
  bool WriteAt(uint64_t offset, std::span<const uint8_t> data);
  bool Seek(uint64_t offset);
  std::optional<uint64_t> Position() const;
  std::optional<uint64_t> Size() const;
  bool Truncate(uint64_t size);
  // Waits until everything written is on the storage device.
  bool Flush();
  // Waits until no other process holds the file's exclusive lock, then holds it until the
  // file is closed (flock: among the processes that ask the same, whatever the mode).
  bool LockExclusive();
  // Closes and reports whether everything written reached the file.
  bool Close();

 private:
  friend class Folder;
  friend bool SetTimes(File& file, int64_t modificationTime, int64_t accessTime);
  explicit File(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// An open folder, through which files and folders are made beneath it and nowhere else: a
// name is one component (not empty, not "." or "..", no "/"), and a link found below the
// folder is never followed, so that names from outside cannot lead out of it.
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The folder at `path` (links in the path itself are followed: it is the caller's own);
  // missing folders on the way are made.
  static std::optional<Folder> OpenOrMake(const std::string& path);
  // A name that may be made beneath a folder.
  static bool IsPlainName(std::string_view name);

  // The sub-folder `name`, made when missing; nothing when the name is not plain, or names a
  // link or anything but a folder.
  std::optional<Folder> MakeSub(const std::string& name) const;
  // Creates or truncates the file `name` for writing; nothing when the name is not plain or
  // names a link.
  std::optional<File> CreateFile(const std::string& name) const;
  // The times of this folder itself (seconds since 1970 UTC).
  bool SetTimes(int64_t modificationTime, int64_t accessTime) const;

 private:
  explicit Folder(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Sets the times of an open file.
bool SetTimes(File& file, int64_t modificationTime, int64_t accessTime);

}  // namespace platform::files
