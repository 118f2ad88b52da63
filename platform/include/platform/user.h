#pragma once
// The user the process runs as, and what only that user may reach: a folder nobody else can
// enter, and the user at the other end of a local socket.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::user {

uint32_t Current();

// True when `path` is a folder (not a link to one) that belongs to the current user and that
// no other user may read, write or enter.
bool IsPrivateFolder(const std::string& path);
// Makes `path` as a private folder when it is missing; true when it is one afterwards.
bool MakePrivateFolder(const std::string& path);

// The user at the other end of a connected local socket; nothing when the system cannot say.
std::optional<uint32_t> PeerOf(intptr_t socketDescriptor);

}  // namespace platform::user
