// A simulator module that answers every command it is given with GOOD and fills what is read
// with 5Ah, so that a test sees whether a command reached it.
#include <algorithm>

#include "platform/library.h"
#include "platform/scsi.h"

namespace {

using namespace platform::scsi;

class FakeDrive final : public Device {
 public:
  explicit FakeDrive(const DriveInfo& info) : info_(info) {}
  Reply Execute(const Command& command) override {
    if (command.direction == Direction::In)
      std::fill(command.data.begin(), command.data.end(), 0x5A);
    Reply reply;
    reply.transport = Reply::Transport::Ok;
    reply.transferred = command.data.size();
    return reply;
  }
  bool LockExclusive() override { return true; }
  void UnlockExclusive() override {}
  const DriveInfo& Info() const override { return info_; }

 private:
  DriveInfo info_;
};

}  // namespace

// A drive whose folder is named "missing" does not open.
extern "C" __attribute__((visibility("default"))) Device* QuillmereOpenSimulatedDrive(
    const DriveInfo& drive, std::string* error) {
  if (drive.path.ends_with("/missing")) {
    if (error) *error = "no such drive";
    return nullptr;
  }
  return std::make_unique<FakeDrive>(drive).release();
}

// What the platform code linked into this module takes for its own folder.
extern "C" __attribute__((visibility("default"))) void FakeModuleFolder(std::string* folder) {
  *folder = platform::ModuleFolder();
}
