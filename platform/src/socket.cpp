/*
 * Opens an IPv4 TCP connection and moves bytes over it, with an absolute deadline on waits and a
 * token that another thread can use to end them. The socket is non-blocking: Connect, SendAll and
 * Receive try the system call first and turn to WaitFor only when it would block. WaitFor polls
 * the socket together with the token's eventfd, so a cancel wakes a sleeping thread at once. The
 * connection holds a bare pointer to the token, which therefore has to outlive it.
 */
#include "platform/socket.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace platform::net {
namespace {

NetError ResolverFailure(int code) {
  switch (code) {
    case EAI_NONAME:
      return NetError::HostNotFound;
    case EAI_AGAIN:
      return NetError::ResolverBusy;
    case EAI_FAIL:
      return NetError::ResolverFailed;
    default:
      return NetError::ResolverError;
  }
}

// poll() takes whole milliseconds; a part of one still waits that millisecond.
int PollMilliseconds(Duration d) {
  // Rounding up keeps a wait of 0.2 ms from turning into poll(0) and a busy loop. The lower bound
  // matters too, because poll takes a negative timeout as endless.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::clamp<decltype(ms)>(ms, 0, 60'000));
}

}  // namespace

CancelToken::CancelToken() : event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (event_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

CancelToken::~CancelToken() { ::close(event_); }

// Nothing here reads the eventfd back, so after one write it stays readable and later waits on
// this token return at once as well. A second call finds the flag set and writes nothing.
void CancelToken::Cancel() {
  // The flag first: a wait that wakes on the event finds it set.
  if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
  const uint64_t one = 1;
  while (::write(event_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

TcpConnection::~TcpConnection() { ::close(fd_); }

std::unique_ptr<TcpConnection> TcpConnection::Connect(const std::string& host, uint16_t port,
                                                      TimePoint deadline, NetError& error,
                                                      const CancelToken* cancel) {
  const auto cancelled = [&] { return cancel && cancel->IsCancelled(); };
  if (cancelled()) {
    error = NetError::Cancelled;
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // The lookup blocks and cannot be woken by the token, so the token is checked again once it
  // returns.
  if (const int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found)) {
    error = ResolverFailure(code);
    return nullptr;
  }
  struct Addresses {
    addrinfo* list;
    ~Addresses() { ::freeaddrinfo(list); }
  } addresses{found};
  if (!found) {
    error = NetError::HostNotFound;
    return nullptr;
  }
  if (cancelled()) {
    error = NetError::Cancelled;
    return nullptr;
  }

  const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                          found->ai_protocol);
  if (fd < 0) {
    error = NetError::SocketFailed;
    return nullptr;
  }
  // From here the connection owns the descriptor, and every early return below closes it.
  std::unique_ptr<TcpConnection> connection(new TcpConnection(fd, cancel));
  if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
    if (errno != EINPROGRESS) {
      error = NetError::ConnectFailed;
      return nullptr;
    }
    if (const NetError waited = connection->WaitFor(POLLOUT, deadline); waited != NetError::None) {
      error = waited;
      return nullptr;
    }
    // A socket becomes writable when a connect fails as well as when it succeeds; SO_ERROR tells
    // the two apart.
    int failure = 0;
    socklen_t size = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure != 0) {
      error = NetError::ConnectFailed;
      return nullptr;
    }
  }
  error = NetError::None;
  return connection;
}

// Cancelling wins over both readiness and timeout. A poll cut short by a signal counts as nothing
// seen, so PollUntil goes on by its deadline.
NetError TcpConnection::WaitFor(short events, TimePoint deadline) {
  // Without a token the second entry is ignored (a negative descriptor).
  const int wake = cancel_ ? cancel_->event_ : -1;
  const bool came = GetClock().PollUntil(deadline, [&](Duration slice) {
    pollfd entries[2] = {{fd_, events, 0}, {wake, POLLIN, 0}};
    const int n = ::poll(entries, 2, PollMilliseconds(slice));
    // An error or a hang-up is there as well: the call that follows tells which.
    return n > 0 || (n < 0 && errno != EINTR);
  });
  if (Cancelled()) return NetError::Cancelled;
  return came ? NetError::None : NetError::Timeout;
}

// The deadline is looked at only when the send buffer is full. After an error, part of the bytes
// may already have gone out, and the caller is not told how many.
NetError TcpConnection::SendAll(std::span<const uint8_t> bytes, TimePoint deadline) {
  while (!bytes.empty()) {
    if (Cancelled()) return NetError::Cancelled;
    // MSG_NOSIGNAL makes a closed peer show as an error here instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes = bytes.subspan(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (const NetError waited = WaitFor(POLLOUT, deadline); waited != NetError::None)
        return waited;
      continue;
    }
    return NetError::Failed;
  }
  return NetError::None;
}

// Returns as soon as some bytes are there, perhaps fewer than the buffer holds. On 0 the error
// tells why; it is None only for an empty buffer.
size_t TcpConnection::Receive(std::span<uint8_t> buffer, TimePoint deadline, NetError& error) {
  for (;;) {
    if (Cancelled()) {
      error = NetError::Cancelled;
      return 0;
    }
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n > 0) {
      error = NetError::None;
      return static_cast<size_t>(n);
    }
    if (n == 0) {
      error = buffer.empty() ? NetError::None : NetError::Closed;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = NetError::Failed;
      return 0;
    }
    if (const NetError waited = WaitFor(POLLIN, deadline); waited != NetError::None) {
      error = waited;
      return 0;
    }
  }
}

// The descriptor stays open until the destructor, so a thread still waiting on it wakes up without
// its number being reused.
bool TcpConnection::Shutdown() { return ::shutdown(fd_, SHUT_RDWR) == 0; }

}  // namespace platform::net
