#pragma once
// TCP connections for the engine's online services: a host name resolved by the system's
// resolver, one stream connection to it, and sends and receives that never wait past a
// deadline of the replaceable clock (platform/clock.h), so that a silent peer ends as a time-out.
// A connection made with a cancel token ends its waits as soon as another thread cancels it.
#include <atomic>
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
  Cancelled,       // the connection's cancel token was cancelled
};

// Cancels the connections made with it, from any thread: every wait of theirs, in progress or
// to come, ends at once with NetError::Cancelled. A cancelled token stays cancelled. Only the
// resolver's look-up of a host name cannot be cut short; the token is tested when it returns.
class CancelToken {
 public:
  // Throws std::system_error when the system gives no event to wake a wait with.
  CancelToken();
  ~CancelToken();
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  void Cancel();
  bool IsCancelled() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  friend class TcpConnection;
  int event_;  // readable once cancelled
  std::atomic<bool> cancelled_{false};
};

class TcpConnection {
 public:
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Resolves `host` to its IPv4 stream addresses and connects to the first one at `port`.
  // Null, with the reason in `error`, when that fails, does not finish by `deadline` or is
  // cancelled by `cancel` (none: it cannot be), which the connection keeps for its waits and
  // which must outlive it.
  static std::unique_ptr<TcpConnection> Connect(const std::string& host, uint16_t port,
                                                TimePoint deadline, NetError& error,
                                                const CancelToken* cancel = nullptr);

  // Sends all of `bytes`. A peer that has gone is a failure, never a signal to the process.
  NetError SendAll(std::span<const uint8_t> bytes, TimePoint deadline);
  // Waits for bytes until `deadline` and takes what has come, at most the buffer's size: their
  // count, or 0 with the reason in `error`.
  size_t Receive(std::span<uint8_t> buffer, TimePoint deadline, NetError& error);
  // Shuts both directions down; false when the system refuses. Closing follows at the end of
  // the object in any case.
  bool Shutdown();

 private:
  TcpConnection(int fd, const CancelToken* cancel) : fd_(fd), cancel_(cancel) {}
  // Until `deadline`, for the socket to become readable (`events` POLLIN) or writable:
  // NetError::None when it has, else Timeout or Cancelled.
  NetError WaitFor(short events, TimePoint deadline);
  bool Cancelled() const { return cancel_ && cancel_->IsCancelled(); }

  int fd_;
  const CancelToken* cancel_;
};

}  // namespace platform::net
