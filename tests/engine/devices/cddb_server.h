#pragma once
// A CDDB server for tests: it listens on 127.0.0.1 at a port of the system's choosing and
// serves each connection on its own thread with a script of the test's, which reads the
// client's command lines and writes replies, split across as many writes as it likes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace cddbtest {

// One connection as the script sees it.
class Peer {
 public:
  explicit Peer(int fd) : fd_(fd) {}

  // One write.
  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;  // the client has gone
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }
  // Writes of `piece` bytes each, with a pause between them so that the client sees the
  // reply arrive in parts.
  void SendSplit(std::string_view bytes, size_t piece) {
    while (!bytes.empty()) {
      const size_t n = std::min(piece, bytes.size());
      Send(bytes.substr(0, n));
      bytes.remove_prefix(n);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The client's next command line without its line end; none once it has closed.
  std::optional<std::string> ReadLine() {
    for (;;) {
      if (const size_t end = pending_.find('\n'); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
      }
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      pending_.append(buffer, static_cast<size_t>(n));
    }
  }
  // Answers each command with the reply of the first rule whose prefix it starts with, until
  // the client closes; every command line is kept in `commands`.
  struct Rule {
    std::string prefix;
    std::string reply;
  };
  void Serve(const std::vector<Rule>& rules, std::vector<std::string>& commands, size_t piece = 7) {
    while (const std::optional<std::string> line = ReadLine()) {
      commands.push_back(*line);
      for (const Rule& rule : rules) {
        if (line->starts_with(rule.prefix)) {
          SendSplit(rule.reply, piece);
          break;
        }
      }
    }
  }
  // Waits until the client closes, saying nothing.
  void Silence() {
    while (ReadLine()) {
    }
  }

 private:
  int fd_;
  std::string pending_;
};

class CddbServer {
 public:
  using Script = std::function<void(Peer&)>;

  explicit CddbServer(Script script) : script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~CddbServer() {
    // A listening socket that is shut down wakes its accept.
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    for (std::thread& t : peers_) t.join();
    ::close(listener_);
  }
  CddbServer(const CddbServer&) = delete;
  CddbServer& operator=(const CddbServer&) = delete;

  uint16_t port() const { return port_; }
  int connections() {
    std::lock_guard guard(lock_);
    return connections_;
  }

 private:
  void Accept() {
    for (;;) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::lock_guard guard(lock_);
      ++connections_;
      peers_.emplace_back([this, fd] {
        Peer peer(fd);
        script_(peer);
        ::close(fd);
      });
    }
  }

  Script script_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread acceptor_;
  std::mutex lock_;
  std::vector<std::thread> peers_;  // guarded by lock_
  int connections_ = 0;             // guarded by lock_
};

// The command lines that the connections of a server were sent, from all of them.
class CommandLog {
 public:
  void Append(const std::vector<std::string>& commands) {
    std::lock_guard guard(lock_);
    lines_.insert(lines_.end(), commands.begin(), commands.end());
  }
  std::vector<std::string> Lines() {
    std::lock_guard guard(lock_);
    return lines_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;  // guarded by lock_
};

// The script of a server that greets with `banner`, then answers every command by `rules`
// (Peer::Serve, in writes of `piece` bytes) and keeps the commands in `log`.
inline CddbServer::Script Answering(std::vector<Peer::Rule> rules, CommandLog& log,
                                    std::string banner, size_t piece = 7) {
  return [rules = std::move(rules), &log, banner = std::move(banner), piece](Peer& peer) {
    peer.SendSplit(banner, piece);
    std::vector<std::string> commands;
    peer.Serve(rules, commands, piece);
    log.Append(commands);
  };
}

// A port on 127.0.0.1 at which nothing listens.
inline uint16_t ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace cddbtest
