// The ASPI driver and device: which layers a kind tries, what the support information decides,
// the scan of every address, and how a command's outcome becomes status, sense and log lines.
// Most tests run over the layer itself with scripted drives below it; a few over a bare layer
// that answers what this layer never does (pending requests, odd support information).
#include "devices/aspi_driver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <thread>

#include "aspi/layer.h"
#include "core/exception.h"
#include "devices/aspi_device.h"
#include "devices/write_address.h"
#include "scripted_drive.h"

namespace DrvLib {
namespace {

using namespace platform::aspi;
using testing::Answer;
using testing::Check;
using testing::DriveAt;
using testing::DriveState;
using testing::Good;
using testing::InquiryReply;
using testing::RecordingLog;
using testing::ScriptedDrive;

// The layer's entry points as plain functions, over whatever the test puts behind them.
std::function<uint32_t(void*)> gExecute;
std::function<uint32_t()> gSupport;
// The loader hands out the addresses of these functions, which cannot capture anything, so they
// reach the test's lambdas through the globals. While a global is empty, its function throws
// std::bad_function_call.
uint32_t Execute(void* request) { return gExecute(request); }
uint32_t Support() { return gSupport(); }

// A loader that offers the functions above for the entries whose execute name is in
// `offered`, and records every entry it is asked for.
struct Loader {
  std::vector<std::string> offered;
  std::vector<std::string> tried;

  // The returned callable holds `this`, so the Loader must outlive it, and copies of the callable
  // still record into the same `tried`.
  AspiLayerLoader Get() {
    return [this](const AspiLayerEntry& entry) -> std::optional<AspiLayer> {
      tried.emplace_back(entry.execute);
      if (std::find(offered.begin(), offered.end(), entry.execute) == offered.end()) return {};
      return AspiLayer{nullptr, &Execute, &Support};
    };
  }
};

// Returns the message of the KException, whose code must be VX_ASPI_ERROR, or "made" when nothing
// was thrown. The driver itself is dropped at once.
KWideString FailureOf(InterfaceKind kind, Loader& loader) {
  LanguageManager texts;
  RecordingLog log;
  try {
    ASPIDriver::Create(log, texts, kind, loader.Get());
  } catch (const KException& e) {
    EXPECT_EQ(e.Code(), VX_ASPI_ERROR);
    return e.Message();
  }
  return u"made";
}

// The layer over scripted drives, behind the entry points.
class OverLayer : public ::testing::Test {
 protected:
  // The layer gets callbacks instead of a fixed list, so a test can fill `drives_` and its scripts
  // after SetUp. An opened ScriptedDrive shares its DriveState with `states_`, where the commands
  // it got stay readable.
  void SetUp() override {
    layer_ = std::make_unique<aspi_layer::Layer>(
        [this] { return drives_; },
        [this](const platform::scsi::DriveInfo& d) -> std::unique_ptr<platform::scsi::Device> {
          auto& state = states_[d.path];
          if (!state) state = std::make_shared<DriveState>();
          return std::make_unique<ScriptedDrive>(state, d);
        });
    gExecute = [this](void* request) { return layer_->Send(request); };
    gSupport = [this] { return layer_->SupportInfo(); };
    loader_.offered = {kExecuteEntry};
  }
  void TearDown() override {
    gExecute = {};
    gSupport = {};
  }

  DriveState& State(const std::string& path) {
    auto& state = states_[path];
    if (!state) state = std::make_shared<DriveState>();
    return *state;
  }
  std::shared_ptr<ASPIDriver> MakeDriver() {
    auto driver = ASPIDriver::Create(log_, texts_, InterfaceKind::kWinAspi, loader_.Get());
    EXPECT_TRUE(driver->Scan());
    return driver;
  }
  // A driver over one optical drive, D: at 0:0:0, and a device of it.
  std::unique_ptr<MMDevice> OneDevice(std::function<Answer(const testing::Sent&)> responder) {
    drives_ = {DriveAt("/dev/sr0", 'D', 0, 0)};
    State("/dev/sr0").responder = [responder](const testing::Sent& sent) {
      // The scan needs an INQUIRY reply of type 05h to list the drive, so the fixture answers that
      // command itself; the test's responder sees the other commands only.
      if (sent.cdb[0] == 0x12) return Good(InquiryReply("VENDOR  PRODUCT         1.00", 0x05));
      return responder(sent);
    };
    driver_ = MakeDriver();
    EXPECT_EQ(driver_->GetDeviceCount(), 1u);
    return driver_->CreateDevice(0);
  }

  std::vector<platform::scsi::DriveInfo> drives_;
  std::map<std::string, std::shared_ptr<DriveState>> states_;
  // Declared after `drives_` and `states_`, and so destroyed before them, because its callbacks
  // use both.
  std::unique_ptr<aspi_layer::Layer> layer_;
  Loader loader_;
  LanguageManager texts_;
  RecordingLog log_;
  std::shared_ptr<ASPIDriver> driver_;
};

TEST(ASPIDriver, AKindTriesItsLayersInOrder) {
  gSupport = [] { return 0x0101u; };
  Loader none;
  EXPECT_EQ(FailureOf(InterfaceKind::kWinAspi, none).str(), u"ASPI library not found!");
  EXPECT_EQ(none.tried, (std::vector<std::string>{"SendASPI32Command", "SendASAPI32Command"}));
  Loader frog;
  EXPECT_EQ(FailureOf(InterfaceKind::kFrogAspi, frog).str(), u"ASPI library not found!");
  EXPECT_EQ(frog.tried, std::vector<std::string>{"SendASPI32Command"});

  // The second entry serves when the first is not there.
  Loader second{{"SendASAPI32Command"}, {}};
  EXPECT_EQ(FailureOf(InterfaceKind::kWinAspi, second).str(), u"made");
  EXPECT_EQ(second.tried, (std::vector<std::string>{"SendASPI32Command", "SendASAPI32Command"}));
  gSupport = {};
}

// Support information carries a status in bits 8 to 15 and the number of host adapters in bits 0
// to 7. E800h is status E8h, 0400h is status 04h, and 0103h is status 01h with three adapters, the
// one case here that makes a driver.
TEST(ASPIDriver, TheSupportInformationDecides) {
  struct Case {
    uint32_t support;
    std::u16string outcome;
  };
  for (const Case& c : {Case{0xE800, u"No host adapters found"},
                        Case{0x0400, u"Error initializing ASPI library"}, Case{0x0103, u"made"}}) {
    SCOPED_TRACE(c.support);
    gSupport = [support = c.support] { return support; };
    Loader loader{{kExecuteEntry}, {}};
    EXPECT_EQ(FailureOf(InterfaceKind::kFrogAspi, loader).str(), c.outcome);
  }
  // Three host adapters.
  gSupport = [] { return 0x0103u; };
  Loader loader{{kExecuteEntry}, {}};
  LanguageManager texts;
  RecordingLog log;
  const auto driver = ASPIDriver::Create(log, texts, InterfaceKind::kFrogAspi, loader.Get());
  EXPECT_EQ(driver->SupportInfo(), 0x0103);
  EXPECT_EQ(driver->GetInterfaceKind(), InterfaceKind::kFrogAspi);
  gSupport = {};
}

// Adapters are numbered without gaps: the drives sit on hosts 0 and 2, yet the one on host 2 is
// listed as [1:0:0]. Device types 05h and 04h are listed; the disk of type 00h is passed over, so
// device index 1 is F:.
TEST_F(OverLayer, TheScanListsTheOpticalDrivesOfEveryAdapter) {
  drives_ = {DriveAt("/dev/sr0", 'D', 0, 0), DriveAt("/dev/sr1", 'E', 0, 1),
             DriveAt("/dev/sr2", 'F', 2, 0)};
  State("/dev/sr0").script = {{{0x12}, Good(InquiryReply("VENDOR1 PRODUCT1        REV1", 0x05))}};
  State("/dev/sr1").script = {{{0x12}, Good(InquiryReply("DISK    A DISK          1.00", 0x00))}};
  // A short reply: the product is cut where the reply ends.
  auto shortReply = InquiryReply("VENDOR3 PROD", 0x04);
  // INQUIRY data has the vendor in bytes 8 to 15 and the product from byte 16. Twenty bytes
  // therefore leave four product characters, PROD, and no revision, which is why the expected
  // record ends in the separating space.
  shortReply.resize(20);
  State("/dev/sr2").script = {{{0x12}, Good(shortReply)}};

  const auto driver = MakeDriver();
  ASSERT_EQ(driver->GetDeviceCount(), 2u);
  EXPECT_EQ(driver->GetDeviceRecord(0)->ToLogString().str(),
            u"D: [0:0:0] VENDOR1  PRODUCT1         REV1");
  EXPECT_EQ(driver->GetDeviceRecord(1)->ToLogString().str(), u"F: [1:0:0] VENDOR3  PROD ");
  EXPECT_EQ(driver->GetDeviceRecord(2), nullptr);
  EXPECT_EQ(driver->GetInterfaceKind(), InterfaceKind::kWinAspi);

  // INQUIRY asks for the 56 bytes that its buffer holds, within ten seconds.
  const auto& inquiry = states_["/dev/sr0"]->sent.at(0);
  EXPECT_EQ(inquiry.cdb, (std::vector<uint8_t>{0x12, 0, 0, 0, 56, 0}));
  EXPECT_EQ(inquiry.length, 56u);
  EXPECT_EQ(inquiry.timeout.count(), 10'000);
  // No unit answers at the other addresses, and that is not logged.
  EXPECT_FALSE(log_.Has(u"No device has been specified."));

  // A device holds its driver and goes to its own unit.
  auto device = driver->CreateDevice(1);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(driver->GetDeviceName(*device).str(), u"F:");
  EXPECT_EQ(device->GetDriverDeviceName().str(), u"F:");
  std::weak_ptr<ASPIDriver> weak = driver;
  EXPECT_TRUE(device->TestUnitReady(std::chrono::seconds(5)));
  EXPECT_EQ(states_["/dev/sr2"]->sent.back().cdb.at(0), 0x00);
  EXPECT_EQ(driver->CreateDevice(2), nullptr);
}

// The layer's drives are at targets 1 and 2, the system's at 0 and 1. Target 1 is in both lists
// and takes the system's letter E:, not the layer's D:; target 2 has no counterpart and is left
// out.
TEST_F(OverLayer, ADriveWithoutALetterIsTheSystemsDriveAtItsAddressOrNone) {
  // A bare layer: its disk information knows no letter.
  drives_ = {DriveAt("/dev/sr0", 'D', 0, 1), DriveAt("/dev/sr1", 'E', 0, 2)};
  State("/dev/sr0").responder = [](const auto&) { return Good(InquiryReply("A", 5)); };
  State("/dev/sr1").responder = [](const auto&) { return Good(InquiryReply("B", 5)); };
  gExecute = [this](void* request) {
    // Each request is viewed as a DiskInformation just to read its command code; whatever is no
    // disk information request goes on to the layer unchanged.
    auto* disk = static_cast<DiskInformation*>(request);
    if (disk->command != kCommandDiskInformation) return layer_->Send(request);
    disk->driveNumber = kNoDriveNumber;
    // Stores the status in the request and returns it as uint32_t, since the lambda's return
    // statements must deduce one type.
    return uint32_t{disk->status = kStatusDone};
  };
  // The system lists two drives, at targets 0 and 1 of host 0.
  const auto folder = std::filesystem::temp_directory_path() / "quillmere-aspi-letters";
  std::filesystem::create_directories(folder / "a");
  std::filesystem::create_directories(folder / "b");
  const char* old = std::getenv("QUILLMERE_DRIVES");
  // The value is copied because setenv may invalidate the pointer from getenv; afterwards `old`
  // only tells whether the variable was set at all.
  const std::string saved = old ? old : "";
  ::setenv("QUILLMERE_DRIVES", folder.c_str(), 1);
  const auto driver = MakeDriver();
  old ? ::setenv("QUILLMERE_DRIVES", saved.c_str(), 1) : ::unsetenv("QUILLMERE_DRIVES");
  std::filesystem::remove_all(folder);

  ASSERT_EQ(driver->GetDeviceCount(), 1u);
  EXPECT_EQ(driver->GetDeviceRecord(0)->displayName.str(), u"E:");
  EXPECT_EQ(driver->GetDeviceRecord(0)->target, 1);
}

TEST_F(OverLayer, AFailedCommandKeepsTheDrivesAnswerOrTheTransportsFailure) {
  // The responder reads this by reference at each command, so it must hold an answer before the
  // device gets its first command other than INQUIRY.
  std::optional<Answer> next;
  auto device = OneDevice([&](const auto&) { return *next; });
  ASSERT_NE(device, nullptr);
  // Descriptor format sense, response code 72h, has the key in byte 1 and the additional codes in
  // bytes 2 and 3. SenseCode reads it as 5/24h/00h, while AspiDecodeSense has one general text for
  // this format, hence the unknown error in the log.
  std::vector<uint8_t> descriptor = {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0};
  Answer descriptorSense;
  descriptorSense.status = 2;
  descriptorSense.sense = descriptor;
  Answer busy;
  busy.status = 8;
  Answer timeout;
  timeout.transport = platform::scsi::Reply::Transport::Timeout;
  Answer noSense;
  noSense.status = 2;
  noSense.transport = platform::scsi::Reply::Transport::NoSense;

  // `status` lists completion, host status and SCSI status. A drive's own refusal has host status
  // 0, as in {4, 0, 8} for busy; a transport failure sets it, as in {4, 9, 0}. The drive sends no
  // sense then, and the expected sense is key 0Bh with code 08h, plus 01h for a time-out.
  struct Case {
    const char* what;
    Answer answer;
    CommandStatus status;
    SenseCode sense;
    std::u16string statusLine, decodeLine;
  };
  const std::u16string decode = u"An error may have occured! DecodeSense returned: ";
  for (const Case& c : {
           Case{"medium error",
                Check(3, 0x11, 0),
                {4, 0, 2},
                {3, 0x11, 0},
                u"Check condition",
                decode + u"Medium error\r\n"},
           Case{"descriptor sense",
                descriptorSense,
                {4, 0, 2},
                {5, 0x24, 0},
                u"Check condition",
                decode + u"An unknown error occured.\r\n"},
           Case{"busy",
                busy,
                {4, 0, 8},
                {0, 0, 0},
                u"The target is busy",
                decode + u"The target is busy\r\n"},
           Case{"time-out",
                timeout,
                {4, 9, 0},
                {0x0B, 0x08, 0x01},
                u"A timeout occured.",
                decode + u"A timeout occured.\r\n"},
           Case{"no sense",
                noSense,
                {4, 0x10, 2},
                {0x0B, 0x08, 0x00},
                u"Failed to request sense",
                decode + u"Failed to request sense\r\n"},
       }) {
    SCOPED_TRACE(c.what);
    next = c.answer;
    // Without this, a line logged by an earlier case could satisfy the checks below.
    log_.Logger().Clear();
    std::array<uint8_t, 2048> sector{};
    EXPECT_FALSE(device->Read10(0, 1, sector));
    const CommandStatus status = device->GetLastCommandStatus();
    EXPECT_EQ(status.completion, c.status.completion);
    EXPECT_EQ(status.hostStatus, c.status.hostStatus);
    EXPECT_EQ(status.scsiStatus, c.status.scsiStatus);
    EXPECT_EQ(SenseCode::FromSense(device->GetSenseBuffer()), c.sense);
    EXPECT_TRUE(log_.Has(c.statusLine));
    EXPECT_TRUE(log_.Has(c.decodeLine));
  }
  next = busy;
  EXPECT_FALSE(device->TestUnitReady(std::chrono::seconds(1)));
  EXPECT_TRUE(IsDeviceBusy(*device));

  // A good command clears the sense; a short reply counts the bytes that came.
  next = Good(std::vector<uint8_t>(10, 0xAB));
  std::array<uint8_t, 2048> sector{};
  // The filling shows what the read wrote: after a reply of 10 bytes, byte 9 is ABh from the drive
  // and byte 10 is 0, not EEh.
  sector.fill(0xEE);
  EXPECT_TRUE(device->Read10(0, 1, sector));
  EXPECT_EQ(device->GetSenseBuffer(), SenseData{});
  EXPECT_EQ(device->GetLastCommandStatus().completion, CommandStatus::kDone);
  EXPECT_EQ(sector[9], 0xAB);
  EXPECT_EQ(sector[10], 0);
}

// A layer that leaves a request pending: the device waits for its event at least ten
// seconds, and a request that never completes is a time-out of the host adapter.
TEST_F(OverLayer, APendingRequestIsWaitedFor) {
  // The device has to exist before `gExecute` is replaced below, since the scan behind it needs a
  // layer that completes its requests.
  auto device = OneDevice([](const auto&) { return Good(); });
  ASSERT_NE(device, nullptr);
  int sent = 0;
  std::thread completer;
  bool complete = false;
  gExecute = [&](void* request) {
    ++sent;
    auto* execute = static_cast<ExecuteRequest*>(request);
    // While `complete` is false the event is never signalled. Once it is true only one request may
    // arrive, because assigning a new thread to a joinable `completer` would call std::terminate.
    if (!complete) return uint32_t{kStatusPending};
    // Completed later, from another thread, as a layer that works in the background does.
    completer = std::thread([execute] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      // The status must be final before the signal, which lets the device go on and read it; the
      // thread does not touch the request afterwards.
      execute->status = kStatusDone;
      CompletionEvent::Signal(execute->completion);
    });
    return uint32_t{kStatusPending};
  };

  {
    // With the fake clock the ten seconds pass without real waiting. The 2000 ms asked for are
    // below the minimum, so the wait lasts 10,000 ms.
    platform::FakeClock clock;
    platform::ScopedClock scoped(clock);
    const auto start = clock.Now();
    log_.Logger().Clear();
    EXPECT_FALSE(device->TestUnitReady(std::chrono::milliseconds(2000)));
    EXPECT_EQ(clock.Now() - start, std::chrono::milliseconds(10'000));
    const CommandStatus status = device->GetLastCommandStatus();
    EXPECT_EQ(status.completion, kStatusError);
    EXPECT_EQ(status.hostStatus, kHostTimeout);
    EXPECT_EQ(SenseCode::FromSense(device->GetSenseBuffer()), (SenseCode{0x0B, 0x08, 0x01}));
    EXPECT_FALSE(log_.Has(u"A timeout occured."));
  }

  complete = true;
  EXPECT_TRUE(device->TestUnitReady(std::chrono::seconds(5)));
  // The check above is an EXPECT, which continues on failure, so the join is still reached;
  // destroying a joinable thread would end the process.
  completer.join();
  EXPECT_EQ(sent, 2);

  // A command block of FFh is never handed to the layer.
  auto* aspi = dynamic_cast<ASPIDevice*>(device.get());
  ASSERT_NE(aspi, nullptr);
  EXPECT_EQ(aspi->Probe(CommandDescriptor(0xFF, 6), std::chrono::seconds(1), DataTransfer::None()),
            size_t{0});
  EXPECT_EQ(sent, 2);
}

// For completion 04h the target status counts only when the host status is 0: 04h/00h/08h gives
// 118, the busy text, but 04h/13h/02h gives 116 and not the 117 of a check condition. Combinations
// without a text, such as 04h/00h/22h, give an empty optional.
TEST(ASPIStatusText, EachStatusHasItsText) {
  struct Case {
    uint8_t status, host, target;
    std::optional<int32_t> text;
  };
  for (const Case& c :
       {Case{0x00, 0, 0, {}},        Case{0x01, 0, 0, {}},        Case{0x02, 0, 0, 138},
        Case{0x03, 0, 0, 138},       Case{0x04, 0x00, 0x00, 117}, Case{0x04, 0x00, 0x02, 117},
        Case{0x04, 0x00, 0x08, 118}, Case{0x04, 0x00, 0x18, 119}, Case{0x04, 0x00, 0x28, 120},
        Case{0x04, 0x00, 0x22, {}},  Case{0x04, 0x09, 0x00, 108}, Case{0x04, 0x0B, 0x00, 109},
        Case{0x04, 0x0D, 0x00, 110}, Case{0x04, 0x13, 0x02, 116}, Case{0x04, 0x0C, 0x00, {}},
        Case{0x04, 0x14, 0x00, {}},  Case{0x80, 0, 0, 3},         Case{0x81, 0, 0, 102},
        Case{0x82, 0, 0, 103},       Case{0xE0, 0, 0, 104},       Case{0xE1, 0, 0, 105},
        Case{0xE5, 0, 0, 106},       Case{0xE6, 0, 0, 107},       Case{0xE2, 0, 0, {}}}) {
    SCOPED_TRACE(::testing::Message()
                 << int{c.status} << "/" << int{c.host} << "/" << int{c.target});
    EXPECT_EQ(AspiStatusText(c.status, c.host, c.target), c.text);
  }
}

// Only 117, check condition, is refined; 118 and an empty status come back as they were. Empty
// sense or a first byte of 00h gives no text, and 72h gives 101. For 70h, 71h and F0h byte 2
// decides, by its key, where 03h gives 123, or by the bits above it, where 80h gives 134. Keys 09h
// and 0Ch leave 117.
TEST(ASPIStatusText, TheSenseKeyRefinesACheckCondition) {
  struct Case {
    std::optional<int32_t> status;
    std::vector<uint8_t> sense;
    std::optional<int32_t> text;
  };
  for (const Case& c : {
           Case{117, {}, {}},
           Case{117, {0x00, 0, 3}, {}},
           Case{117, {0x72, 0, 3}, 101},
           Case{117, {0x70, 0, 0x00}, 200},
           Case{117, {0x70, 0, 0x80}, 134},
           Case{117, {0x70, 0, 0x40}, 123},
           Case{117, {0x70, 0, 0x20}, 136},
           Case{117, {0xF0, 0, 0x01}, 121},
           Case{117, {0x71, 0, 0x03}, 123},
           Case{117, {0x70, 0, 0x05}, 3},
           Case{117, {0x70, 0, 0x06}, 126},
           Case{117, {0x70, 0, 0x08}, 128},
           Case{117, {0x70, 0, 0x09}, 117},
           Case{117, {0x70, 0, 0x0A}, 129},
           Case{117, {0x70, 0, 0x0B}, 130},
           Case{117, {0x70, 0, 0x0C}, 117},
           Case{117, {0x70, 0, 0x0F}, 133},
           Case{118, {0x70, 0, 0x03}, 118},
           Case{{}, {0x70, 0, 0x03}, {}},
       }) {
    EXPECT_EQ(AspiDecodeSense(c.status, c.sense), c.text);
  }
}

}  // namespace
}  // namespace DrvLib
