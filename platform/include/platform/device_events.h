#pragma once
// Optical drives that come and go, and discs put in or taken out, as the kernel announces them
// (its uevents of the block devices named sr*), for windows that show a drive's state. A
// watch hears every change until it is destroyed; where the changes come from is replaceable,
// so that a test raises them itself (FakeDeviceEvents), as the clock is replaced (clock.h).
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::devices {

enum class Change {
  Added,          // a drive appeared
  Removed,        // a drive went away
  MediumChanged,  // a disc was put in or taken out
};

struct DeviceChange {
  Change change;
  std::string name;  // the kernel's name of the drive, "sr0"
};

// Hears changes from its making until its end. Destroying it waits for a handler call in
// progress: after the destructor no call runs, and the handler may go with the watch. A
// handler must not destroy its own watch.
class DeviceWatch {
 public:
  virtual ~DeviceWatch() = default;
};

using DeviceHandler = std::function<void(const DeviceChange&)>;

class DeviceEventSource {
 public:
  virtual ~DeviceEventSource() = default;
  // A watch that calls `handler` for each change: the kernel's source calls it on a thread of
  // the watch's own, so a window posts what it hears to its own thread. Null, with the reason
  // in `error`, when the changes cannot be heard.
  virtual std::unique_ptr<DeviceWatch> Watch(DeviceHandler handler,
                                             std::string* error = nullptr) = 0;
};

// The source in force: the kernel's unless a test installed another.
DeviceEventSource& GetDeviceEventSource();
// Installs `source` (not owned) for the whole process; null restores the kernel's.
void SetDeviceEventSource(DeviceEventSource* source);

// The change that a kernel uevent message tells ("action@path" and then NUL-separated
// KEY=value fields), or none when it tells nothing of an sr* block device: "add", "remove",
// and "change" with DISK_MEDIA_CHANGE=1.
std::optional<DeviceChange> ParseUevent(std::string_view message);

// A source whose changes a test raises: Raise calls the handler of every live watch on the
// calling thread, in the order the watches were made.
class FakeDeviceEvents final : public DeviceEventSource {
 public:
  std::unique_ptr<DeviceWatch> Watch(DeviceHandler handler, std::string* error = nullptr) override;
  void Raise(const DeviceChange& change);
  // The watches alive now.
  size_t Watches();

 private:
  class FakeWatch;
  std::mutex lock_;
  std::vector<FakeWatch*> watches_;  // guarded by lock_
};

// Installs a source for the life of the guard.
class ScopedDeviceEventSource {
 public:
  explicit ScopedDeviceEventSource(DeviceEventSource& source) { SetDeviceEventSource(&source); }
  ~ScopedDeviceEventSource() { SetDeviceEventSource(nullptr); }
  ScopedDeviceEventSource(const ScopedDeviceEventSource&) = delete;
  ScopedDeviceEventSource& operator=(const ScopedDeviceEventSource&) = delete;
};

}  // namespace platform::devices
