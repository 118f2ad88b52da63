// Device change watches: the kernel's uevent messages read as changes of optical drives, the
// fake source that tests raise changes with, and the kernel's watch made and ended.
#include "platform/device_events.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using platform::devices::Change;
using platform::devices::DeviceChange;
using platform::devices::DeviceWatch;
using platform::devices::FakeDeviceEvents;
using platform::devices::ParseUevent;

// A message as the kernel sends it: the heading and each field ended by a NUL.
std::string Message(const std::string& heading, const std::vector<std::string>& fields) {
  std::string message = heading + '\0';
  for (const std::string& field : fields) message += field + '\0';
  return message;
}

std::string Describe(const std::optional<DeviceChange>& change) {
  if (!change) return "none";
  const char* kinds[] = {"added", "removed", "medium"};
  return std::string(kinds[static_cast<int>(change->change)]) + " " + change->name;
}

TEST(DeviceEvents, OnlyTheChangesOfOpticalDrivesAreRead) {
  const std::string path =
      "/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sr0";
  const std::vector<std::string> drive = {"DEVPATH=" + path, "SUBSYSTEM=block", "MAJOR=11",
                                          "MINOR=0",         "DEVNAME=sr0",     "DEVTYPE=disk",
                                          "SEQNUM=4"};
  const auto with = [&](std::vector<std::string> fields, const std::string& more) {
    fields.push_back(more);
    return fields;
  };
  const struct {
    std::string message;
    std::string read;
  } cases[] = {
      {Message("add@" + path, with(drive, "ACTION=add")), "added sr0"},
      {Message("remove@" + path, with(drive, "ACTION=remove")), "removed sr0"},
      {Message("change@" + path, with(with(drive, "ACTION=change"), "DISK_MEDIA_CHANGE=1")),
       "medium sr0"},
      // A change that is not of the disc (a synthetic one, an eject request) tells nothing.
      {Message("change@" + path, with(drive, "ACTION=change")), "none"},
      {Message("change@" + path, with(with(drive, "ACTION=change"), "DISK_EJECT_REQUEST=1")),
       "none"},
      {Message("change@" + path, with(with(drive, "ACTION=change"), "DISK_MEDIA_CHANGE=0")),
       "none"},
      {Message("move@" + path, with(drive, "ACTION=move")), "none"},
      // Other block devices, a drive's other devices, names that only begin like a drive's.
      {Message("add@/devices/virtual/block/loop7",
               {"ACTION=add", "SUBSYSTEM=block", "DEVNAME=loop7", "DEVTYPE=disk"}),
       "none"},
      {Message("add@/x/sda/sda1",
               {"ACTION=add", "SUBSYSTEM=block", "DEVNAME=sda1", "DEVTYPE=partition"}),
       "none"},
      {Message("add@/x/sr0", {"ACTION=add", "SUBSYSTEM=scsi_generic", "DEVNAME=sg0"}), "none"},
      {Message("add@/x/sr0", {"ACTION=add", "SUBSYSTEM=bsg", "DEVNAME=sr0"}), "none"},
      {Message("add@/x/srx", {"ACTION=add", "SUBSYSTEM=block", "DEVNAME=srx"}), "none"},
      {Message("add@/x/sr", {"ACTION=add", "SUBSYSTEM=block", "DEVNAME=sr"}), "none"},
      // A name with its folder, a drive of two digits, a last field without its NUL.
      {Message("add@/x/sr12", {"ACTION=add", "SUBSYSTEM=block", "DEVNAME=/dev/sr12"}),
       "added sr12"},
      {"remove@/x/sr1\0ACTION=remove\0SUBSYSTEM=block\0DEVNAME=sr1"s, "removed sr1"},
      // No heading of the kernel's (a message of the device manager's), no fields, nothing.
      {Message("libudev", with(drive, "ACTION=add")), "none"},
      {"add@/x/sr0", "none"},
      {"", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(ParseUevent(c.message)), c.read) << c.message;
}

TEST(DeviceEvents, AFakeSourceCallsEveryLiveWatchInTurnAndNoneThatHasEnded) {
  FakeDeviceEvents fake;
  platform::devices::ScopedDeviceEventSource installed(fake);
  ASSERT_EQ(&platform::devices::GetDeviceEventSource(), &fake);
  std::vector<std::string> heard;
  auto first = platform::devices::GetDeviceEventSource().Watch(
      [&](const DeviceChange& change) { heard.push_back("first " + Describe(change)); });
  auto second = platform::devices::GetDeviceEventSource().Watch(
      [&](const DeviceChange& change) { heard.push_back("second " + Describe(change)); });
  ASSERT_TRUE(first && second);
  EXPECT_EQ(fake.Watches(), 2u);
  fake.Raise({Change::MediumChanged, "sr0"});
  first.reset();
  fake.Raise({Change::Removed, "sr1"});
  second.reset();
  fake.Raise({Change::Added, "sr2"});
  EXPECT_EQ(fake.Watches(), 0u);
  EXPECT_EQ(heard, (std::vector<std::string>{"first medium sr0", "second medium sr0",
                                             "second removed sr1"}));
}

// A kernel's watch made and ended a few times: its thread waits for the kernel, and the end
// wakes it and joins it.
bool WatchAndEnd(platform::devices::DeviceEventSource& kernel, std::string& error) {
  for (int i = 0; i < 3; ++i) {
    std::unique_ptr<DeviceWatch> watch = kernel.Watch([](const DeviceChange&) {}, &error);
    if (!watch) return false;
  }
  return true;
}

TEST(DeviceEvents, TheKernelsWatchIsMadeWithoutPrivilegesAndEndsAtOnce) {
  FakeDeviceEvents fake;
  { platform::devices::ScopedDeviceEventSource installed(fake); }
  // The guard has put the kernel's source back.
  platform::devices::DeviceEventSource& kernel = platform::devices::GetDeviceEventSource();
  ASSERT_NE(&kernel, &fake);
  std::string error;
  EXPECT_TRUE(WatchAndEnd(kernel, error)) << error;
  if (::geteuid() != 0) return;  // the watches above were a user's already
  // As a user without privileges: in a child process, which has this thread alone.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool user = ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::geteuid() == 65534;
    ::_exit(!user ? 2 : WatchAndEnd(kernel, error) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no user; 1: no watch";
}

}  // namespace
