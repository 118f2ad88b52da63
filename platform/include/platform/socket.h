#pragma once
// TCP connections for the engine's online services: a host name resolved by the system's
// resolver, one stream connection to it, and sends and receives that never wait past a
// deadline of the replaceable clock (platform/clock.h), so that a silent peer ends as a time-out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/clock.h"

namespace platform::net {

enum class NetError {
  None,
  HostNotFound,    // the resolver knows no such name
  ResolverBusy,    // the resolver asks to try again later
  ResolverFailed,  // the resolver failed for good
  ResolverError,   // any other failure of the resolver
  SocketFailed,    // no socket could be made
  ConnectFailed,   // the peer refused or could not be reached
  Timeout,         // the deadline passed first
  Closed,          // the peer closed the connection
  Failed,          // a send or receive failed
};

class TcpConnection {
 public:
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Resolves `host` to its IPv4 stream addresses and connects to the first one at `port`.
  // Null, with the reason in `error`, when that fails or does not finish by `deadline`.
  static std::unique_ptr<TcpConnection> Connect(const std::string& host, uint16_t port,
                                                TimePoint deadline, NetError& error);

  // Sends all of `bytes`. A peer that has gone is a failure, never a signal to the process.
  NetError SendAll(std::span<const uint8_t> bytes, TimePoint deadline);
  // Waits for bytes until `deadline` and takes what has come, at most the buffer's size: their
  // count, or 0 with the reason in `error`.
  size_t Receive(std::span<uint8_t> buffer, TimePoint deadline, NetError& error);
  // Shuts both directions down; false when the system refuses. Closing follows at the end of
  // the object in any case.
  bool Shutdown();

 private:
  explicit TcpConnection(int fd) : fd_(fd) {}
  // Until `deadline`, for the socket to become readable (`events` POLLIN) or writable.
  bool WaitFor(short events, TimePoint deadline);

  int fd_;
};

}  // namespace platform::net
