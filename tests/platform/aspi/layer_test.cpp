// The ASPI layer over a transport of fake drives: the addresses that drives get, what the
// support information and the host adapter inquiry count, and how an execute request carries
// a command to its unit and brings back its outcome.
#include "aspi/layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace aspi_layer {
namespace {

using namespace platform::aspi;
namespace scsi = platform::scsi;

scsi::DriveInfo Drive(std::string path, char letter, int host, int channel, int target,
                      int lun = 0) {
  scsi::DriveInfo drive;
  drive.path = std::move(path);
  drive.letter = letter;
  drive.host = host;
  drive.channel = channel;
  drive.target = target;
  drive.lun = lun;
  return drive;
}

// A drive that answers every command with `reply`, filling data in with `data`.
struct FakeDrive final : scsi::Device {
  // Kept outside the device, which the layer owns: a test can change the reply between two
  // requests and read what was sent, while the drive stays open.
  struct Script {
    scsi::Reply reply;
    std::vector<uint8_t> data;
    std::vector<scsi::Command> sent;
    int opens = 0;
  };
  FakeDrive(Script& script, scsi::DriveInfo info) : script_(script), info_(std::move(info)) {
    ++script_.opens;
  }
  scsi::Reply Execute(const scsi::Command& command) override {
    script_.sent.push_back(command);
    scsi::Reply reply = script_.reply;
    // Moves the smaller of the two sizes, whatever outcome `reply` describes. A scripted transport
    // failure therefore still reports bytes as transferred, and it is for the layer to discard
    // that count.
    if (command.direction == scsi::Direction::In) {
      reply.transferred = std::min(script_.data.size(), command.data.size());
      std::copy_n(script_.data.begin(), reply.transferred, command.data.begin());
    }
    return reply;
  }
  bool LockExclusive() override { return true; }
  void UnlockExclusive() override {}
  const scsi::DriveInfo& Info() const override { return info_; }

  Script& script_;
  scsi::DriveInfo info_;
};

// Builds the layer over two callbacks, one listing the drives and one opening a drive. Both read
// the fixture's members when they are called, so a test may change `drives_` or `refused_` after
// construction. `layer_` is declared after the members its callbacks and open drives refer to, and
// so is destroyed before them. The scripts sit in a `std::map` because each `FakeDrive` keeps a
// reference to its entry, which later insertions leave in place.
class LayerTest : public ::testing::Test {
 protected:
  LayerTest()
      : layer_([this] { return drives_; },
               [this](const scsi::DriveInfo& d) -> std::unique_ptr<scsi::Device> {
                 // A null device stands for a drive that is listed but cannot be opened.
                 if (refused_) return nullptr;
                 return std::make_unique<FakeDrive>(scripts_[d.path], d);
               }) {
    scripts_["/dev/sr0"].reply.transport = scsi::Reply::Transport::Ok;
  }

  // A well-formed INQUIRY, which each test then spoils or extends. The remaining fields are zero:
  // unit 0, no time-out of its own and no completion event. `buffer_` holds 96 bytes, so a greater
  // `length` suits only a request that is refused before data moves.
  ExecuteRequest Request(uint8_t adapter, uint8_t target, uint8_t flags, uint32_t length) {
    ExecuteRequest request{};
    request.command = kCommandExecute;
    request.hostAdapter = adapter;
    request.target = target;
    request.flags = flags;
    request.cdbLength = 6;
    request.cdb[0] = 0x12;
    request.bufferLength = length;
    request.buffer = length > 0 ? buffer_.data() : nullptr;
    request.senseLength = kSenseAreaSize;
    return request;
  }

  std::vector<scsi::DriveInfo> drives_;
  std::map<std::string, FakeDrive::Script> scripts_;
  bool refused_ = false;
  Layer layer_;
  std::array<uint8_t, 96> buffer_{};
};

TEST(AssignAddresses, DrivesKeepTheirTargetsOnOneAdapterPerHostAndChannel) {
  const std::vector<scsi::DriveInfo> drives = {
      Drive("a", 'D', 3, 0, 0),     Drive("b", 'E', 3, 0, 1, 2), Drive("c", 'F', 1, 0, 0),
      Drive("d", 'G', 3, 1, 0),     Drive("e", 'H', 1, 0, 0),    Drive("f", 'I', 1, 0, 9),
      Drive("g", 'J', 1, 0, 0, 12),
  };
  // Adapters are numbered as their host and channel first appear: host 3 channel 0 is adapter 0,
  // host 1 channel 0 is 1, host 3 channel 1 is 2. Drive "e" wants 1:0:0, which "c" holds, and so
  // moves to unit 1.
  const std::vector<Address> expected = {
      {0, 0, 0}, {0, 1, 2}, {1, 0, 0}, {2, 0, 0}, {1, 0, 1},  // taken: the first free unit
      {1, 0, 2},                                              // a target beyond seven
      {1, 0, 3},                                              // a unit beyond seven
  };
  EXPECT_EQ(AssignAddresses(drives), expected);

  // Sixty-four drives fill an adapter; the next goes to another.
  std::vector<scsi::DriveInfo> many(65, Drive("x", 'D', 0, 0, 0));
  // All 65 ask for the same place, 0:0:0. Eight targets of eight units take the first 64, the last
  // of them at 7:7.
  const auto addresses = AssignAddresses(many);
  EXPECT_EQ(addresses[63], (Address{0, 7, 7}));
  EXPECT_EQ(addresses[64], (Address{1, 0, 0}));
}

TEST_F(LayerTest, TheSupportInformationAndTheInquiryCountTheAdapters) {
  // The high byte is a status and the low byte the number of adapters. Without drives the count is
  // 0 and the status E8h; two hosts give status 1 and count 2.
  EXPECT_EQ(layer_.SupportInfo(), 0xE800u);
  drives_ = {Drive("/dev/sr0", 'D', 0, 0, 0), Drive("/dev/sr1", 'E', 4, 0, 0)};
  EXPECT_EQ(layer_.SupportInfo(), 0x0102u);

  AdapterInquiry inquiry{};
  inquiry.command = kCommandAdapterInquiry;
  inquiry.hostAdapter = 1;
  // With the second drive gone, adapter 1 no longer exists. The inquiry still succeeds and counts
  // one adapter, so it goes by the present list and does not refuse the number it was asked about.
  drives_.pop_back();
  EXPECT_EQ(layer_.Send(&inquiry), kStatusDone);
  EXPECT_EQ(inquiry.status, kStatusDone);
  EXPECT_EQ(inquiry.adapterCount, 1);

  // The first byte is the command code and the second takes the status, even for a code the layer
  // does not know. A null request has nowhere to put one, so only the return value tells.
  uint8_t unknown[60] = {0x05};
  EXPECT_EQ(layer_.Send(unknown), kStatusInvalidCommand);
  EXPECT_EQ(unknown[1], kStatusInvalidCommand);
  EXPECT_EQ(layer_.Send(nullptr), kStatusInvalidRequest);
}

TEST_F(LayerTest, TheDiskInformationGivesTheDriveLetter) {
  drives_ = {Drive("/dev/sr0", 'D', 0, 0, 0), Drive("/dev/sr1", 'F', 0, 0, 3)};
  // Lets the layer take in the drives just listed; it was built while the list was empty.
  layer_.SupportInfo();
  struct Case {
    uint8_t adapter, target;
    uint8_t status, number;
  };
  // Drive numbers count from A as 0, so D is 3 and F is 5. A free target on a known adapter and an
  // unknown adapter get different statuses, but both leave `kNoDriveNumber`.
  for (const Case& c : {Case{0, 0, kStatusDone, 3}, Case{0, 3, kStatusDone, 5},
                        Case{0, 1, kStatusNoDevice, kNoDriveNumber},
                        Case{1, 0, kStatusInvalidAdapter, kNoDriveNumber}}) {
    DiskInformation disk{};
    disk.command = kCommandDiskInformation;
    disk.hostAdapter = c.adapter;
    disk.target = c.target;
    EXPECT_EQ(layer_.Send(&disk), c.status);
    EXPECT_EQ(disk.driveNumber, c.number);
  }
}

TEST_F(LayerTest, AnExecuteRequestCarriesTheCommandAndItsOutcome) {
  drives_ = {Drive("/dev/sr0", 'D', 0, 0, 0)};
  layer_.SupportInfo();
  auto& script = scripts_["/dev/sr0"];
  // Fewer bytes than the 56 asked for, so that `bufferLength` has to change from the room offered
  // to the count received.
  script.data = {0x05, 0x80, 0x05, 0x32};
  CompletionEvent event;
  ASSERT_TRUE(event.Valid());

  ExecuteRequest request = Request(0, 0, kFlagDataIn | kFlagNotify, 56);
  request.completion = event.Handle();
  request.timeoutMs = 10'000;
  EXPECT_EQ(layer_.Send(&request), kStatusDone);
  EXPECT_EQ(request.status, kStatusDone);
  EXPECT_EQ(request.bufferLength, 4u);  // the bytes that came
  EXPECT_EQ(buffer_[3], 0x32);
  ASSERT_EQ(script.sent.size(), 1u);
  EXPECT_EQ(script.sent[0].cdbLength, 6);
  EXPECT_EQ(script.sent[0].data.size(), 56u);
  EXPECT_EQ(script.sent[0].timeout.count(), 10'000);
  // The event says that the request is complete; it stays signalled until reset.
  EXPECT_TRUE(event.Wait(std::chrono::milliseconds(0)));
  // Without this reset, the later check that an unflagged request signals nothing would see this
  // request's signal.
  event.Reset();
  EXPECT_FALSE(event.Wait(std::chrono::milliseconds(0)));

  // CHECK CONDITION: the drive's sense comes back, as much as the request has room for.
  script.reply.status = 2;
  // The drive offers 40 bytes and the request takes 18: `sense[17]` is the last one copied, and
  // `sense[18]` must keep its zero.
  script.reply.senseLength = 40;
  for (uint8_t i = 0; i < 40; ++i) script.reply.sense[i] = static_cast<uint8_t>(0x70 + i);
  request = Request(0, 0, kFlagDataOut, 8);
  request.senseLength = 18;
  EXPECT_EQ(layer_.Send(&request), kStatusError);
  // The command did reach the drive, so the host status is good and the failure shows in the
  // target status alone.
  EXPECT_EQ(request.hostStatus, kHostOk);
  EXPECT_EQ(request.targetStatus, 2);
  EXPECT_EQ(request.sense[17], 0x70 + 17);
  EXPECT_EQ(request.sense[18], 0);
  EXPECT_EQ(script.sent.back().direction, scsi::Direction::Out);
  // Without a time-out of its own, the command gets the layer's.
  EXPECT_EQ(script.sent.back().timeout, kDefaultTimeout);
  EXPECT_FALSE(event.Wait(std::chrono::milliseconds(0)));  // not asked to notify

  // A command that never completed.
  using Transport = scsi::Reply::Transport;
  struct Case {
    Transport transport;
    uint16_t host;
    uint8_t status;
  };
  // The middle number counts only for `HostError`, where it is the host's own code. Code 07h and a
  // driver error end in the same ASPI status.
  for (const Case& c : {Case{Transport::Timeout, 0, kHostTimeout},
                        Case{Transport::NoSense, 0, kHostRequestSenseFailed},
                        Case{Transport::HostError, 0x01, kHostSelectionTimeout},
                        Case{Transport::HostError, 0x06, kHostParityError},
                        Case{Transport::HostError, 0x08, kHostBusReset},
                        Case{Transport::HostError, 0x07, kHostUnexpectedBusFree},
                        Case{Transport::DriverError, 0, kHostUnexpectedBusFree}}) {
    // Clears the CHECK CONDITION and its sense, leaving the transport outcome as the only cause of
    // the failure.
    script.reply = {};
    script.reply.transport = c.transport;
    script.reply.hostStatus = c.host;
    request = Request(0, 0, kFlagDataIn, 56);
    EXPECT_EQ(layer_.Send(&request), kStatusError);
    EXPECT_EQ(request.hostStatus, c.status);
    // The script still holds four bytes and the fake drive reports them moved, yet a command that
    // failed in transport must show none.
    EXPECT_EQ(request.bufferLength, 0u);
  }
  // Nine requests went to this drive, all through the device opened for the first.
  EXPECT_EQ(script.opens, 1);  // the transport stays open
}

TEST_F(LayerTest, AMalformedOrMisaddressedRequestIsRefusedUnsent) {
  drives_ = {Drive("/dev/sr0", 'D', 0, 0, 0)};
  layer_.SupportInfo();
  CompletionEvent event;
  struct Case {
    const char* what;
    ExecuteRequest request;
    uint8_t status;
  };
  auto noCdb = Request(0, 0, kFlagDataIn, 56);
  noCdb.cdbLength = 0;
  auto longCdb = Request(0, 0, kFlagDataIn, 56);
  longCdb.cdbLength = 17;
  auto noBuffer = Request(0, 0, kFlagDataIn, 56);
  noBuffer.buffer = nullptr;
  auto tooBig = Request(0, 0, kFlagDataIn, kMaxTransfer + 1);
  // Each case is taken by value, since the loop adds the notify flag and event to the request and
  // `Send` writes its status there.
  for (Case c :
       {Case{"no command block", noCdb, kStatusInvalidRequest},
        Case{"command block too long", longCdb, kStatusInvalidRequest},
        Case{"no buffer", noBuffer, kStatusInvalidRequest},
        Case{"data without a direction", Request(0, 0, 0, 56), kStatusInvalidRequest},
        Case{"data both ways", Request(0, 0, kFlagDataIn | kFlagDataOut, 8), kStatusInvalidRequest},
        Case{"too much data", tooBig, kStatusBufferTooBig},
        Case{"no unit", Request(0, 1, kFlagDataIn, 56), kStatusNoDevice},
        Case{"no adapter", Request(1, 0, kFlagDataIn, 56), kStatusInvalidAdapter}}) {
    SCOPED_TRACE(c.what);
    c.request.flags |= kFlagNotify;
    c.request.completion = event.Handle();
    EXPECT_EQ(layer_.Send(&c.request), c.status);
    EXPECT_EQ(c.request.status, c.status);
    // Even a refused request is complete, and says so.
    EXPECT_TRUE(event.Wait(std::chrono::milliseconds(0)));
    // The event stays signalled until reset; otherwise the next case would pass on this one's
    // signal.
    event.Reset();
  }
  EXPECT_TRUE(scripts_["/dev/sr0"].sent.empty());

  // A drive that cannot be opened does not answer.
  refused_ = true;
  // This request is well formed and names a listed drive, so only the opening can fail. The
  // outcome is an error with a selection time-out, not the `kStatusNoDevice` of an address without
  // a drive.
  auto request = Request(0, 0, kFlagDataIn, 56);
  EXPECT_EQ(layer_.Send(&request), kStatusError);
  EXPECT_EQ(request.hostStatus, kHostSelectionTimeout);
}

}  // namespace
}  // namespace aspi_layer
