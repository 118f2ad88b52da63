/*
 * Wraps the POSIX file calls: status and listing of folders, making and removing paths, whole-file
 * reads and writes, and the owning handles File and Folder. Failures come back as false or
 * nullopt, mostly with the cause left in errno. Path functions resolve names anew on each call,
 * whereas Folder works relative to an open descriptor, so what it makes stays in that folder even
 * if its path is renamed meanwhile. Both handles are move-only in effect: a descriptor has one
 * owner, and -1 marks a handle that owns nothing.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

#include "platform/text.h"

namespace platform::files {
namespace {

bool IsHiddenName(std::string_view name) {
  return name.starts_with('.') && name != "." && name != "..";
}

// Used where statx is not available. A plain stat has no birth time, so the modification time
// stands in for it. `readOnly` means that no write bit is set for anyone, not that this process
// may or may not write.
Status ToStatus(const struct stat& st, std::string_view name) {
  Status s;
  s.kind = S_ISREG(st.st_mode) ? Kind::File : S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
  s.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  s.modificationTime = st.st_mtim.tv_sec;
  s.accessTime = st.st_atim.tv_sec;
  s.creationTime = st.st_mtim.tv_sec;
  s.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  s.hidden = IsHiddenName(name);
  s.device = static_cast<uint64_t>(st.st_dev);
  s.inode = static_cast<uint64_t>(st.st_ino);
  return s;
}

// Trailing slashes go first, so "/a/.b/" gives ".b" and is seen as hidden; "/" gives an empty
// name.
std::string_view LastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The status of `path` (relative to the folder `at`), links followed: one statx call gives
// the kind, the size, the times with the birth time where the kernel and file system keep
// one, and the identity. Where the kernel has no statx, a stat without the birth time.
std::optional<Status> StatusAt(int at, const char* path, std::string_view name) {
#ifdef STATX_BTIME
  struct statx stx {};
  if (::statx(at, path, 0, STATX_BASIC_STATS | STATX_BTIME, &stx) == 0) {
    const mode_t mode = stx.stx_mode;
    Status s;
    s.kind = S_ISREG(mode) ? Kind::File : S_ISDIR(mode) ? Kind::Folder : Kind::Other;
    s.size = S_ISREG(mode) ? stx.stx_size : 0;
    s.modificationTime = stx.stx_mtime.tv_sec;
    s.accessTime = stx.stx_atime.tv_sec;
    // The mask tells which fields the file system really filled; without the birth time bit,
    // stx_btime means nothing.
    s.creationTime = (stx.stx_mask & STATX_BTIME) ? stx.stx_btime.tv_sec : stx.stx_mtime.tv_sec;
    s.readOnly = (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    s.hidden = IsHiddenName(name);
    // Packed into the form of st_dev, so that identities from both branches compare equal.
    s.device = static_cast<uint64_t>(makedev(stx.stx_dev_major, stx.stx_dev_minor));
    s.inode = stx.stx_ino;
    return s;
  }
  // Only a kernel without statx goes on to fstatat; other errors, such as a missing file, are the
  // answer.
  if (errno != ENOSYS) return std::nullopt;
#endif
  struct stat st {};
  if (::fstatat(at, path, &st, 0) != 0) return std::nullopt;
  return ToStatus(st, name);
}

// Compares without regard to case. For name "abcb" and mask "*b", the star first takes "a", "b"
// matches, but "c" is left over; the star is then widened to "ab" and "abc", after which the last
// "b" matches and both strings are used up.
bool MatchFrom(std::u16string_view name, std::u16string_view mask) {
  // Iterative wildcard match with one back-tracking point: linear in practice.
  size_t n = 0, m = 0, starM = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    // Tested before the plain comparison, so a star in the mask is a wildcard even where the name
    // holds a star too.
    if (m < mask.size() && mask[m] == u'*') {
      starM = m++;
      starN = n;
    } else if (m < mask.size() &&
               (mask[m] == u'?' || text::ToUpper(mask[m]) == text::ToUpper(name[n]))) {
      ++m, ++n;
    } else if (starM != std::u16string_view::npos) {
      // Lets the last star take one more character and tries the rest of the mask again from
      // there. Earlier stars need no second try.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

}  // namespace

// Links are followed, so a dangling link has no status and does not count as existing.
std::optional<Status> GetStatus(const std::string& path) {
  if (path.empty()) return std::nullopt;
  return StatusAt(AT_FDCWD, path.c_str(), LastComponent(path));
}

bool Exists(const std::string& path) { return GetStatus(path).has_value(); }

bool IsFolder(const std::string& path) {
  const auto s = GetStatus(path);
  return s && s->kind == Kind::Folder;
}

// "*.*" stands for every name, also one without a dot such as "README", which MatchFrom alone
// would refuse.
bool MatchesMask(std::u16string_view name, std::u16string_view mask) {
  if (mask == u"*" || mask == u"*.*") return true;
  return MatchFrom(name, mask);
}

// Lists files and folders that match the mask; an empty `folder` means the current one. Names that
// match but are neither, or have no status, go to `skipped` if it is given. A read error in the
// middle gives nullopt rather than a partial list.
std::optional<std::vector<Entry>> ListFolder(const std::string& folder, std::u16string_view mask,
                                             std::vector<std::string>* skipped) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                                &::closedir);
  if (!dir) return std::nullopt;
  std::vector<Entry> entries;
  const bool everything = mask == u"*" || mask == u"*.*";
  for (;;) {
    // readdir answers null both at the end and on an error; only errno tells them apart.
    errno = 0;
    const dirent* d = ::readdir(dir.get());
    if (!d) {
      if (errno != 0) return std::nullopt;
      break;
    }
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    // The mask is tried before the status, which saves a system call for each name that does not
    // match.
    if (!everything && !MatchesMask(text::HostToUtf16(name), mask)) continue;
    // Asked relative to the open folder: the kernel need not walk the folder's path again.
    auto status = StatusAt(::dirfd(dir.get()), d->d_name, name);
    if (!status || status->kind == Kind::Other) {  // dangling links, pipes, devices
      if (skipped) skipped->emplace_back(name);
      continue;
    }
    entries.push_back(Entry{std::string(name), *status});
  }
  // readdir promises no order. This one goes by bytes, so "B" comes before "a".
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

std::optional<std::string> CurrentFolder() {
  std::string buffer(PATH_MAX, '\0');
  if (!::getcwd(buffer.data(), buffer.size())) return std::nullopt;
  // getcwd ends the path with a null; the unused rest of the buffer is cut off.
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::string ProgramFolder() {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) return {};
  // readlink writes no closing null, so its count is the only mark of where the path ends.
  buffer.resize(static_cast<size_t>(n));
  const auto slash = buffer.rfind('/');
  return slash == std::string::npos ? std::string() : buffer.substr(0, slash);
}

bool SetTimes(const std::string& path, int64_t modificationTime, int64_t accessTime) {
  // The system call wants the access time first, the reverse of this function's parameters.
  timespec times[2] = {{static_cast<time_t>(accessTime), 0},
                       {static_cast<time_t>(modificationTime), 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

// Makes each prefix in turn: "a/b/c" tries "a", "a/b" and "a/b/c". Starting at position 1 keeps
// the leading slash of an absolute path from giving an empty prefix.
bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    const std::string prefix = path.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also reported for a plain file of that name, so the result has to be checked.
  return IsFolder(path);
}

// Unlike MakeFolders, this fails when the folder already exists.
bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

// Removes as much as it can and returns false if anything stayed. A path that does not exist
// counts as removed.
bool RemoveTree(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a link to a folder is unlinked itself and the folder's
  // contents are left alone.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  bool ok = true;
  while (const dirent* d = ::readdir(dir)) {
    const std::string_view name = d->d_name;
    if (name == "." || name == "..") continue;
    // The call stands before `&& ok`; the other way round, one failure would skip all later
    // entries.
    ok = RemoveTree(path + "/" + std::string(name)) && ok;
  }
  ::closedir(dir);
  return ::rmdir(path.c_str()) == 0 && ok;
}

// Gives the whole file or nothing: exactly `maxBytes` is accepted, one byte more gives nullopt.
std::optional<std::string> ReadFile(const std::string& path, uint64_t maxBytes) {
  auto file = File::Open(path, File::Mode::Read);
  if (!file) return std::nullopt;
  std::string data;
  uint8_t chunk[65536];
  for (;;) {
    const auto n = file->Read(chunk);
    if (!n) return std::nullopt;
    if (*n == 0) break;
    // Checked before appending, so `data` never grows beyond the limit.
    if (data.size() + *n > maxBytes) return std::nullopt;
    data.append(reinterpret_cast<const char*>(chunk), *n);
  }
  return data;
}

// Readers of `path` see either the old contents or the complete new ones, since rename replaces
// the name in one step.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> data) {
  std::random_device random;
  // The temporary file lies beside the target because rename cannot cross file systems.
  const std::string temp =
      path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(random());
  auto file = File::Open(temp, File::Mode::Create);
  if (!file) return false;
  // The data must reach the disk before the rename; otherwise a crash could leave the new name
  // with incomplete contents.
  const bool written = file->Write(data) && file->Flush() && file->Close();
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  // Without this test, assigning a file to itself would close its own descriptor.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// Read and ReadWrite need an existing file, Create empties one that exists, and Append makes every
// write go to the end.
std::optional<File> File::Open(const std::string& path, Mode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read:
      flags |= O_RDONLY;
      break;
    case Mode::ReadWrite:
      flags |= O_RDWR;
      break;
    case Mode::Create:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
    case Mode::Append:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
  }
  // The process's umask narrows 0666; the mode matters only when the file is created.
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return std::nullopt;
  return File(fd);
}

// Keeps reading until the span is full, so a smaller count means the end of the file and 0 for a
// non-empty span means nothing was left. After an error the position may have moved.
std::optional<size_t> File::Read(std::span<uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::read(fd_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// Like Read, but the file position is neither used nor moved.
std::optional<size_t> File::ReadAt(uint64_t offset, std::span<uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n =
        ::pread(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// On false, part of the data may already have been written.
bool File::Write(std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Waits until other holders let go. The lock belongs to the open file and ends when its descriptor
// is closed.
bool File::LockExclusive() {
  int result;
  do {
    result = ::flock(fd_, LOCK_EX);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool File::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n =
        ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool File::Seek(uint64_t offset) {
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

std::optional<uint64_t> File::Position() const {
  const off_t pos = ::lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) return std::nullopt;
  return static_cast<uint64_t>(pos);
}

std::optional<uint64_t> File::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

// Also lengthens a file; the added part reads as zeros.
bool File::Truncate(uint64_t size) { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

// EINVAL and EROFS mean that the descriptor does not support syncing, which is not counted as a
// failure.
bool File::Flush() { return ::fsync(fd_) == 0 || errno == EINVAL || errno == EROFS; }

bool File::Close() {
  if (fd_ < 0) return false;
  const int fd = fd_;
  // Cleared before closing, because Linux frees the descriptor even when close reports an error; a
  // second close could hit a file opened since.
  fd_ = -1;
  return ::close(fd) == 0;
}

// ---- Folder ------------------------------------------------------------------------------

namespace {

timespec TimeSpec(int64_t seconds) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(seconds);
  return t;
}

}  // namespace

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// True for a single component that cannot lead out of a folder. The length 2 is given so that the
// null character is searched for as well.
bool Folder::IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::optional<Folder> Folder::OpenOrMake(const std::string& path) {
  // c_str() would end at an embedded null and so name a different path.
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  if (!IsFolder(path) && !MakeFolders(path)) return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return Folder(fd);
}

std::optional<Folder> Folder::MakeSub(const std::string& name) const {
  if (fd_ < 0 || !IsPlainName(name)) return std::nullopt;
  // An existing entry is accepted here; the open below then decides whether it really is a folder.
  if (::mkdirat(fd_, name.c_str(), 0777) != 0 && errno != EEXIST) return std::nullopt;
  // O_NOFOLLOW: a link of that name, made by anyone meanwhile, is refused, not entered.
  const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return Folder(fd);
}

// Empties an existing file but refuses a link of that name. The handle is write-only, so Read on
// it fails.
std::optional<File> Folder::CreateFile(const std::string& name) const {
  if (fd_ < 0 || !IsPlainName(name)) return std::nullopt;
  const int fd =
      ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::nullopt;
  return File(fd);
}

// Making or removing entries changes a folder's modification time, so this belongs after the
// folder has been filled.
bool Folder::SetTimes(int64_t modificationTime, int64_t accessTime) const {
  const timespec times[2] = {TimeSpec(accessTime), TimeSpec(modificationTime)};
  return fd_ >= 0 && ::futimens(fd_, times) == 0;
}

// Call it after the last write, which would change the time again, and before Close, after which
// it returns false.
bool SetTimes(File& file, int64_t modificationTime, int64_t accessTime) {
  const timespec times[2] = {TimeSpec(accessTime), TimeSpec(modificationTime)};
  return file.fd_ >= 0 && ::futimens(file.fd_, times) == 0;
}

}  // namespace platform::files
