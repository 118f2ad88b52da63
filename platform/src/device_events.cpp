#include "platform/device_events.h"

#include <linux/netlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

namespace platform::devices {
namespace {

// The kernel's multicast group of uevents.
constexpr uint32_t kKernelGroup = 1;
// Far above what the kernel sends in one message.
constexpr size_t kMessageBytes = 16384;

std::string ErrorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A socket that hears the kernel's uevents, or -1 with the reason in `error`.
int OpenUeventSocket(std::string* error) {
  const int socket = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
  if (socket < 0) {
    if (error) *error = ErrorText("uevent socket");
    return -1;
  }
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = kKernelGroup;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (error) *error = ErrorText("uevent bind");
    ::close(socket);
    return -1;
  }
  return socket;
}

// How often the watch opens its socket anew after an error the socket does not come back from.
constexpr int kReopenTries = 3;

// The uevent socket and its thread: the thread waits on the socket and on `wake_`, which the
// destructor makes readable after raising `stop_`, then joins it. After an error of the socket
// that is not one of its passing ones, the thread opens a new socket, a few times at most: so a
// watch goes on hearing changes, though it misses those that came between. The socket is the
// thread's alone until it has been joined.
class KernelWatch final : public DeviceWatch {
 public:
  KernelWatch(int socket, int wake, DeviceHandler handler)
      : socket_(socket), wake_(wake), handler_(std::move(handler)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~KernelWatch() override {
    stop_.store(true, std::memory_order_release);
    const uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::close(socket_);
    ::close(wake_);
  }

 private:
  void Run() {
    std::vector<char> buffer(kMessageBytes);
    while (!stop_.load(std::memory_order_acquire)) {
      pollfd entries[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(entries, 2, -1) < 0) {
        if (errno == EINTR) continue;
        if (Reopen()) continue;
        return;
      }
      if (stop_.load(std::memory_order_acquire) || entries[1].revents) return;
      sockaddr_nl sender{};
      iovec part{buffer.data(), buffer.size()};
      msghdr message{};
      message.msg_name = &sender;
      message.msg_namelen = sizeof sender;
      message.msg_iov = &part;
      message.msg_iovlen = 1;
      const ssize_t got = ::recvmsg(socket_, &message, MSG_DONTWAIT);
      if (got < 0) {
        // ENOBUFS: messages were lost while the thread was busy; the next ones still come.
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) continue;
        if (Reopen()) continue;
        return;
      }
      // Only the kernel speaks in this group; anything else, or a cut message, is not heard.
      if (sender.nl_pid != 0 || (message.msg_flags & MSG_TRUNC)) continue;
      if (const std::optional<DeviceChange> change =
              ParseUevent(std::string_view(buffer.data(), static_cast<size_t>(got)))) {
        handler_(*change);
      }
    }
  }

  // False once the tries are spent, or no new socket could be had.
  bool Reopen() {
    if (reopened_ == kReopenTries) return false;
    ++reopened_;
    const int socket = OpenUeventSocket(nullptr);
    if (socket < 0) return false;
    ::close(socket_);
    socket_ = socket;
    return true;
  }

  int socket_;
  int reopened_ = 0;
  const int wake_;
  const DeviceHandler handler_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class KernelSource final : public DeviceEventSource {
 public:
  std::unique_ptr<DeviceWatch> Watch(DeviceHandler handler, std::string* error) override {
    const auto fail = [&](const char* what) -> std::unique_ptr<DeviceWatch> {
      if (error) *error = ErrorText(what);
      return nullptr;
    };
    const int socket = OpenUeventSocket(error);
    if (socket < 0) return nullptr;
    const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
      std::unique_ptr<DeviceWatch> none = fail("eventfd");
      ::close(socket);
      return none;
    }
    try {
      return std::make_unique<KernelWatch>(socket, wake, std::move(handler));
    } catch (const std::system_error& e) {
      if (error) *error = e.what();
      ::close(socket);
      ::close(wake);
      return nullptr;
    }
  }
};

KernelSource gKernelSource;
std::atomic<DeviceEventSource*> gSource{&gKernelSource};

// A drive's name as the kernel gives it: "sr" and its number.
bool IsOpticalDrive(std::string_view name) {
  if (name.size() < 3 || !name.starts_with("sr")) return false;
  return std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

DeviceEventSource& GetDeviceEventSource() { return *gSource.load(std::memory_order_acquire); }

void SetDeviceEventSource(DeviceEventSource* source) {
  gSource.store(source ? source : &gKernelSource, std::memory_order_release);
}

std::optional<DeviceChange> ParseUevent(std::string_view message) {
  // The heading "action@path", then the fields.
  const size_t headingEnd = message.find('\0');
  if (message.substr(0, headingEnd).find('@') == std::string_view::npos) return std::nullopt;
  std::string_view action, subsystem, name, type, mediaChange;
  for (size_t at = headingEnd; at != std::string_view::npos && at < message.size();) {
    const size_t start = at + 1;
    at = message.find('\0', start);
    const std::string_view field =
        message.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    const size_t equals = field.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = field.substr(0, equals), value = field.substr(equals + 1);
    if (key == "ACTION") action = value;
    if (key == "SUBSYSTEM") subsystem = value;
    if (key == "DEVNAME") name = value;
    if (key == "DEVTYPE") type = value;
    if (key == "DISK_MEDIA_CHANGE") mediaChange = value;
  }
  if (subsystem != "block" || (!type.empty() && type != "disk")) return std::nullopt;
  if (const size_t slash = name.rfind('/'); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  if (!IsOpticalDrive(name)) return std::nullopt;
  DeviceChange change{Change::Added, std::string(name)};
  if (action == "add") return change;
  if (action == "remove") {
    change.change = Change::Removed;
    return change;
  }
  if (action == "change" && mediaChange == "1") {
    change.change = Change::MediumChanged;
    return change;
  }
  return std::nullopt;
}

// ---- The fake -----------------------------------------------------------------------------

class FakeDeviceEvents::FakeWatch final : public DeviceWatch {
 public:
  FakeWatch(FakeDeviceEvents& owner, DeviceHandler handler)
      : owner_(owner), handler_(std::move(handler)) {
    std::lock_guard guard(owner_.lock_);
    owner_.watches_.push_back(this);
  }
  // Raise holds the lock while it calls: the end waits for a call in progress.
  ~FakeWatch() override {
    std::lock_guard guard(owner_.lock_);
    std::erase(owner_.watches_, this);
  }
  void Call(const DeviceChange& change) const { handler_(change); }

 private:
  FakeDeviceEvents& owner_;
  const DeviceHandler handler_;
};

std::unique_ptr<DeviceWatch> FakeDeviceEvents::Watch(DeviceHandler handler, std::string*) {
  return std::make_unique<FakeWatch>(*this, std::move(handler));
}

void FakeDeviceEvents::Raise(const DeviceChange& change) {
  std::lock_guard guard(lock_);
  for (const FakeWatch* watch : watches_) watch->Call(change);
}

size_t FakeDeviceEvents::Watches() {
  std::lock_guard guard(lock_);
  return watches_.size();
}

}  // namespace platform::devices
