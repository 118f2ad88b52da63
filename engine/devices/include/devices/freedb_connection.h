#pragma once
// The connection of the disc database client: in the product one TCP connection to the
// server, in its place anything that speaks the same lines. Every connection frames the
// server's bytes into replies the same way (TakeFreeDBReply), within the same size cap.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/wide_string.h"
#include "platform/socket.h"

// No reply may reach this many bytes: a server that sends more is answering something else.
inline constexpr size_t kMaxFreeDBReply = 1048576;

// Every failure is an FDBException with its FreeDBCode.
class IFreeDBServer {
 public:
  virtual ~IFreeDBServer() = default;
  virtual void Connect(const std::string& host, uint16_t port) = 0;
  virtual bool IsConnected() const = 0;
  virtual void Send(const KWideString& text) = 0;
  // One whole reply: its first line, and for a multi-line reply every line up to the end
  // marker.
  virtual KWideString Receive() = 0;
  virtual void Disconnect() = 0;
};

// Takes the first reply off the front of `pending`, the bytes received so far and not yet
// taken: its first line, and for a reply whose code's middle digit is 1 every line up to one
// of a single "." (a CR before its LF allowed). Nothing while the reply has not come whole.
// FDBException with FreeDBCode::ReplyTooBig once the reply, whole or not, reaches
// kMaxFreeDBReply bytes.
std::optional<std::string> TakeFreeDBReply(std::string& pending);

// Makes the connection of one lookup, not yet connected: each reply within `timeout`, every
// wait ended by `cancel`.
using FreeDBServerFactory = std::function<std::unique_ptr<IFreeDBServer>(
    std::chrono::milliseconds timeout, const platform::net::CancelToken& cancel)>;
