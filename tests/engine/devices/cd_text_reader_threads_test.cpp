// The CD-Text stores are used by callers outside the engine lock, several at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "cd_text_drive.h"
#include "devices/cd_text_reader.h"

namespace {

// Each call makes a new drive of its own from the same packs, so threads share nothing here but
// `packs_`, which is const and can be read without a lock.
class SameDisc : public DrvLib::IDeviceSource {
 public:
  explicit SameDisc(std::vector<uint8_t> packs) : packs_(std::move(packs)) {}
  std::unique_ptr<DrvLib::MMDevice> GetBurnDevice(int32_t) override {
    return std::make_unique<DrvLib::fake::CDTextDrive>(packs_);
  }
  std::unique_ptr<DrvLib::MMDevice> OpenDeviceByName(const KWideString&) override {
    return GetBurnDevice(0);
  }

 private:
  const std::vector<uint8_t> packs_;
};

TEST(CDTextReaderThreads, CallersAtOnceGetTheirOwnStores) {
  std::vector<CDTextFields> records(3);
  records[1].fields[CDTextFields::kPerformer] = u"Someone";
  SameDisc devices(DrvLib::fake::BytesOf(CDTextPackEncoder(records, false).Packs()));
  const auto reader = CreateCDTextReader(devices);

  constexpr int kThreads = 4, kRounds = 50;
  // Sized before the threads start: each one appends to its own inner vector, and the outer one
  // never reallocates.
  std::vector<std::vector<CDTextHandle>> handles(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const CDTextHandle h = t % 2 ? reader->ReadByName(u"E:") : reader->ReadByIndex(0);
        handles[size_t(t)].push_back(h);
        EXPECT_EQ(reader->GetText(h, 1, CDTextFields::kPerformer), u"Someone");
        EXPECT_EQ(reader->GetText(h, 2, CDTextFields::kTitle), u"Track 2");
        // Handles closed while others are still being opened must not be given out again, which
        // the check of the numbers at the end would show.
        if (i % 2) reader->Close(h);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  std::vector<CDTextHandle> all;
  for (const auto& h : handles) all.insert(all.end(), h.begin(), h.end());
  std::sort(all.begin(), all.end());
  // 4 threads of 50 rounds give 200 handles, and sorted they must be 0 to 199.
  std::vector<CDTextHandle> expected(kThreads * kRounds);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = CDTextHandle(i);
  EXPECT_EQ(all, expected);  // every store its own number, none twice
}

}  // namespace
