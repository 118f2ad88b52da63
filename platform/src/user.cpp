/*
 * Tells which user the process acts as and which user is at the other end of a socket, and makes
 * or checks folders that only this user can enter.
 */
#include "platform/user.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::user {

uint32_t Current() { return static_cast<uint32_t>(::geteuid()); }

bool IsPrivateFolder(const std::string& path) {
  struct stat status {};
  // lstat does not follow a symbolic link, so a link to a private folder is refused.
  if (::lstat(path.c_str(), &status) != 0) return false;
  return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
         (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool MakePrivateFolder(const std::string& path) {
  // A folder that already exists is accepted only if it passes the same check.
  if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) return false;
  return IsPrivateFolder(path);
}

std::optional<uint32_t> PeerOf(intptr_t socketDescriptor) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (socketDescriptor < 0 ||
      ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                   &size) != 0 ||
      size != sizeof credentials) {
    return std::nullopt;
  }
  return static_cast<uint32_t>(credentials.uid);
}

}  // namespace platform::user
