// Writing several recorders at once: every packet reaches every recorder in order while the
// slowest sets the pace, a recorder that keeps refusing is given up and named without holding
// up the others, an abort ends every retry, and no other command reaches a recorder while its
// writer thread still has packets for it.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/logger.h"
#include "devices/device_result.h"
#include "devices/multi_device.h"
#include "devices/multi_writer.h"
#include "devices/write_retries.h"
#include "fake_recorders.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using fake::PacketData;
using fake::Recorder;

constexpr uint16_t kPacket = 32;
constexpr uint32_t kSlotBytes = 65536;

// Each test's retries and waits run on a fake clock: a recorder busy for 100 s is given up at
// once.
class MultiWriting : public ::testing::Test {
 protected:
  // Queues packet `k` (32 sectors from k x 32); a full ring is waited for, as the burn loop
  // waits for a busy recorder. False once the writer refuses for another reason.
  static bool Queue(IMultiWriter& writer, int32_t k) {
    const auto data = PacketData(k * kPacket, kPacket);
    for (;;) {
      SenseData status{};
      if (writer.Write(k * kPacket, kPacket, data, status)) return true;
      if (SenseCode::FromSense(status) != SenseCode{0x02, 0x04, 0x08}) return false;
    }
  }
  static void ExpectPackets(const Recorder& recorder, int32_t count) {
    ASSERT_EQ(recorder.packets.size(), size_t(count)) << recorder.Name();
    for (int32_t k = 0; k < count; ++k) {
      EXPECT_EQ(recorder.packets[k].lba, k * kPacket) << recorder.Name();
      EXPECT_TRUE(recorder.packets[k].data == PacketData(k * kPacket, kPacket)) << recorder.Name();
    }
  }
  std::string Log() const { return platform::text::Utf16ToUtf8(log_.Contents()); }

  platform::FakeClock clock_;
  platform::ScopedClock scoped_{clock_};
  KLogger log_;
  Recorder a_{u"D:"}, b_{u"E:"}, c_{u"F:"};
};

TEST_F(MultiWriting, ASlotIsFreeOnlyOnceTheSlowestRecorderWroteIt) {
  std::promise<void> release;
  const auto gate = release.get_future().share();
  std::latch firstWritten(2);
  c_.beforeWrite = [&](int32_t) { gate.wait(); };
  for (Recorder* r : {&a_, &b_}) {
    r->afterWrite = [&](int32_t lba) {
      if (lba == 0) firstWritten.count_down();
    };
  }
  auto writer = CreateMultiWriter({&a_, &b_, &c_}, false, log_);
  uint32_t total = 0, free = 0;
  writer->GetBufferStatus(total, free);
  EXPECT_EQ(total, 32 * kSlotBytes);
  EXPECT_EQ(free, 32 * kSlotBytes);

  for (int32_t k = 0; k < 4; ++k) ASSERT_TRUE(Queue(*writer, k));
  firstWritten.wait();
  writer->GetBufferStatus(total, free);
  EXPECT_EQ(free, 28 * kSlotBytes);  // the first slot waits for F:

  release.set_value();
  EXPECT_TRUE(writer->Finish());
  for (const Recorder* r : {&a_, &b_, &c_}) {
    ExpectPackets(*r, 4);
    EXPECT_EQ(r->flushes, 1) << r->Name();
  }
  EXPECT_FALSE(writer->GetFailure().has_value());
}

TEST_F(MultiWriting, AFullRingIsABusyRecorderUntilTheSlowestCatchesUp) {
  std::promise<void> release;
  const auto gate = release.get_future().share();
  c_.beforeWrite = [&](int32_t) { gate.wait(); };
  auto writer = CreateMultiWriter({&a_, &b_, &c_}, false, log_);
  // One slot always stays free: 31 packets fill the ring.
  for (int32_t k = 0; k < 31; ++k) {
    SenseData status{};
    ASSERT_TRUE(writer->Write(k * kPacket, kPacket, PacketData(k * kPacket, kPacket), status)) << k;
  }
  SenseData status{};
  EXPECT_FALSE(writer->Write(31 * kPacket, kPacket, PacketData(31 * kPacket, kPacket), status));
  EXPECT_EQ(SenseCode::FromSense(status), (SenseCode{0x02, 0x04, 0x08}));

  release.set_value();
  ASSERT_TRUE(Queue(*writer, 31));
  EXPECT_TRUE(writer->Finish());
  for (const Recorder* r : {&a_, &b_, &c_}) ExpectPackets(*r, 32);
}

TEST_F(MultiWriting, RawWritingLeavesOutWhatLiesBeforeARecordersLeadIn) {
  b_.leadIn = 0x00633B41;  // 99:59:65, frame -160; D: has no lead-in to keep to
  auto writer = CreateMultiWriter({&a_, &b_}, true, log_);
  SenseData status{};
  ASSERT_TRUE(writer->Write(-210, kPacket, PacketData(-210, kPacket), status));  // to -179
  ASSERT_TRUE(writer->Write(-170, kPacket, PacketData(-170, kPacket), status));  // to -139
  ASSERT_TRUE(writer->Finish());

  ASSERT_EQ(a_.packets.size(), 2u);
  EXPECT_EQ(a_.packets[0].lba, -210);
  EXPECT_EQ(a_.packets[1].count, kPacket);
  ASSERT_EQ(b_.packets.size(), 1u);
  EXPECT_EQ(b_.packets[0].lba, -160);
  EXPECT_EQ(b_.packets[0].count, 22);
  const auto whole = PacketData(-170, kPacket);
  EXPECT_TRUE(b_.packets[0].data == std::vector<uint8_t>(whole.begin() + 10 * 2048, whole.end()));
}

TEST_F(MultiWriting, ARecorderThatKeepsFailingIsGivenUpAndNamed) {
  struct Case {
    const char* name;
    void (*fault)(Recorder&);
    int32_t result;
    int tries;  // the writes E: was sent
  };
  const SenseCode writeError{0x03, 0x0C, 0x00};
  const Case cases[] = {
      {"write errors", [](Recorder& r) { r.failingWrites = -1; }, VX_WRITE_ERROR,
       WriteRetries::kWriteErrors},
      {"busy", [](Recorder& r) { r.busyWrites = -1; }, VX_DEVICE_BUSY, WriteRetries::kBusy},
      {"flush",
       [](Recorder& r) {
         r.flushError = SenseCode{0x03, 0x0C, 0x00};
       },
       SenseToResultCode(writeError), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    Recorder a(u"D:"), b(u"E:"), f(u"F:");
    c.fault(b);
    auto writer = CreateMultiWriter({&a, &b, &f}, false, log_);
    int32_t queued = 0;
    while (queued < 4 && Queue(*writer, queued)) ++queued;
    EXPECT_FALSE(writer->Finish());
    const auto failure = writer->GetFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->position, 1u);
    EXPECT_EQ(failure->name, u"E:");
    EXPECT_EQ(failure->result, c.result);
    EXPECT_EQ(b.writeTries, c.tries);
    // The others were not held up: they wrote what was queued and flushed it.
    for (const Recorder* r : {&a, &f}) {
      ExpectPackets(*r, queued);
      EXPECT_EQ(r->flushes, 1);
    }
    EXPECT_NE(Log().find("Recorder E:"), std::string::npos) << Log();
  }
}

TEST_F(MultiWriting, AnAbortEndsTheRetriesAndDropsWhatIsLeft) {
  std::promise<void> tried, aborted;
  const auto abortDone = aborted.get_future().share();
  b_.busyWrites = -1;
  b_.beforeWrite = [&, first = true](int32_t) mutable {
    if (!std::exchange(first, false)) return;
    tried.set_value();
    abortDone.wait();
  };
  auto writer = CreateMultiWriter({&a_, &b_, &c_}, false, log_);
  for (int32_t k = 0; k < 3; ++k) ASSERT_TRUE(Queue(*writer, k));
  std::thread other([&] {
    tried.get_future().wait();
    writer->Abort();
    aborted.set_value();
  });
  EXPECT_FALSE(writer->Finish());
  other.join();
  EXPECT_EQ(b_.writeTries, 1);
  EXPECT_TRUE(b_.packets.empty());
  EXPECT_FALSE(writer->GetFailure().has_value());  // nobody failed: the writing was stopped
  // Every recorder still writes out what it holds.
  for (const Recorder* r : {&a_, &b_, &c_}) EXPECT_EQ(r->flushes, 1) << r->Name();
  SenseData status{};
  EXPECT_FALSE(writer->Write(0, kPacket, PacketData(0, kPacket), status));
  EXPECT_EQ(SenseCode::FromSense(status).key, Sense::kKeyAbortedCommand);
}

// The device over the writer.
class MultiDeviceWriting : public MultiWriting {
 protected:
  // A set of three recorders that log into one shared log.
  MultiDevice& Set() {
    for (const char16_t* name : {u"D:", u"E:", u"F:"}) {
      auto recorder = std::make_unique<Recorder>(name, shared_);
      recorders_.push_back(recorder.get());
      set_.AddDevice(std::move(recorder));
    }
    return set_;
  }
  // Packet k through the device, waiting while the ring is full.
  bool Write(int32_t k) {
    const auto data = PacketData(k * kPacket, kPacket);
    while (!set_.Write10(k * kPacket, kPacket, data)) {
      if (set_.GetSenseCode() != SenseCode{0x02, 0x04, 0x08}) return false;
    }
    return true;
  }

  std::shared_ptr<fake::SharedLog> shared_ = std::make_shared<fake::SharedLog>();
  std::vector<Recorder*> recorders_;
  MultiDevice set_{log_};
};

TEST_F(MultiDeviceWriting, NoOtherCommandReachesARecorderBeforeItsPacketsAre) {
  MultiDevice& set = Set();
  std::promise<void> release;
  const auto gate = release.get_future().share();
  recorders_[2]->beforeWrite = [&](int32_t) { gate.wait(); };
  for (int32_t k = 0; k < 4; ++k) ASSERT_TRUE(Write(k));
  BufferCapacity capacity;
  ASSERT_TRUE(set.ReadBufferCapacity(capacity));  // the ring's, not a recorder's
  EXPECT_EQ(capacity.bufferLength, 32 * kSlotBytes);
  EXPECT_EQ(capacity.blankLength, 28 * kSlotBytes);

  release.set_value();
  EXPECT_EQ(set.GetMediumType(), MediumType::kDVDPlusR);
  for (Recorder* r : recorders_) ExpectPackets(*r, 4);
  // In each recorder's own order: the writes, its flush, and only then the question.
  for (Recorder* r : recorders_) {
    std::vector<std::string> own;
    for (const auto& line : shared_->Lines()) {
      if (line.starts_with(r->Name())) own.push_back(line.substr(r->Name().size() + 1));
    }
    const std::vector<std::string> expected = {"Write10 0",  "Write10 32", "Write10 64",
                                               "Write10 96", "FlushCache", "GetMediumType"};
    EXPECT_EQ(own, expected) << r->Name();
  }
  // The writer is gone; the flush of the write run reports how it ended.
  EXPECT_TRUE(set.FlushCache(Milliseconds(1000), false));
}

TEST_F(MultiDeviceWriting, AGivenUpRecorderFailsTheWritesAndTheFlushNamingIt) {
  MultiDevice& set = Set();
  recorders_[1]->failingWrites = -1;
  int32_t k = 0;
  while (k < 64 && Write(k)) ++k;
  ASSERT_LT(k, 64);
  EXPECT_EQ(set.GetSenseCode(), (SenseCode{0x03, 0x0C, 0x00}));
  EXPECT_EQ(set.GetName(), u"E:");
  EXPECT_FALSE(set.FlushCache(Milliseconds(1000), false));
  EXPECT_EQ(DeviceSenseToResultCode(set), SenseToResultCode({0x03, 0x0C, 0x00}));
  EXPECT_EQ(set.GetName(), u"E:");
  const auto failure = set.GetRecorderFailure();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->name, u"E:");
  EXPECT_EQ(failure->result, VX_WRITE_ERROR);
  for (size_t i : {0u, 2u}) ExpectPackets(*recorders_[i], k);
}

TEST_F(MultiDeviceWriting, AFailureFoundByAnotherCommandIsReportedByTheNextFlush) {
  MultiDevice& set = Set();
  recorders_[1]->flushError = SenseCode{0x03, 0x0C, 0x00};
  ASSERT_TRUE(Write(0));
  EXPECT_EQ(set.GetMediumType(), MediumType::kDVDPlusR);  // drains; E:'s flush fails
  EXPECT_FALSE(set.FlushCache(Milliseconds(1000), false));
  EXPECT_EQ(set.GetName(), u"E:");
  ASSERT_TRUE(set.GetRecorderFailure());
  EXPECT_EQ(set.GetRecorderFailure()->name, u"E:");
}

TEST_F(MultiDeviceWriting, AnAbortFromAnotherThreadEndsTheDrain) {
  MultiDevice& set = Set();
  std::promise<void> tried, aborted;
  const auto abortDone = aborted.get_future().share();
  recorders_[1]->busyWrites = -1;
  recorders_[1]->beforeWrite = [&, first = true](int32_t) mutable {
    if (!std::exchange(first, false)) return;
    tried.set_value();
    abortDone.wait();
  };
  for (int32_t k = 0; k < 3; ++k) ASSERT_TRUE(Write(k));
  std::thread other([&] {
    tried.get_future().wait();
    set.AbortWriting();
    aborted.set_value();
  });
  EXPECT_FALSE(set.FlushCache(Milliseconds(1000), false));
  other.join();
  EXPECT_EQ(set.GetSenseCode().key, Sense::kKeyAbortedCommand);
  EXPECT_EQ(recorders_[1]->writeTries, 1);
  EXPECT_FALSE(set.GetRecorderFailure().has_value());
}

TEST_F(MultiWriting, TheWriterThreadsEndBeforeTheRecordersGo) {
  const auto shared = std::make_shared<fake::SharedLog>();
  {
    MultiDevice set(log_);
    for (const char16_t* name : {u"D:", u"E:", u"F:"}) {
      set.AddDevice(std::make_unique<Recorder>(name, shared));
    }
    for (int32_t k = 0; k < 4; ++k) {
      ASSERT_TRUE(set.Write10(k * kPacket, kPacket, PacketData(k * kPacket, kPacket)));
    }
  }
  // The set was destroyed with packets queued: they were written and flushed first.
  size_t writes = 0, flushes = 0;
  for (const auto& line : shared->Lines()) {
    writes += line.find("Write10") != std::string::npos;
    flushes += line.ends_with("FlushCache");
  }
  EXPECT_EQ(writes, 12u);
  EXPECT_EQ(flushes, 3u);
}

}  // namespace
}  // namespace DrvLib
