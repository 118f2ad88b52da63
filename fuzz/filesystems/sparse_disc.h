#pragma once
// A disc in a drive, made from one fuzz input, for the session readers: a few header bytes tell
// the disc's size, where its last track starts and what medium it is; then come the sectors
// that hold anything, each as its address and its first bytes (the rest of the sector, and
// every sector not given, reads as zeros), or as a sector that does not read. Seeds of whole
// file systems stay a few KiB, and a mutation lands in a structure rather than in zeros.
//
//   u32 LE  sectors on the disc (at most kMaxSectors; 0: a disc without tracks)
//   u32 LE  first sector of the last track; a first track holds what comes before it
//   u8      medium (an index into kMedia)
//   u8      bit 0: the track information tells the last sector recorded
//   then records: u32 LE sector, u16 LE length, `length` bytes (at most 2048); a length with
//   bit 15 set is a sector that does not read, and no bytes follow
#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "devices/medium_type.h"
#include "engine/devices/fake_disc_device.h"
#include "fuzz_check.h"
#include "pieces.h"

namespace fuzz {

class SparseDisc final : public DrvLib::fake::Device {
 public:
  // 8 MiB: room for every structure's place (the seeds' discs hold 4000 sectors at most), and a
  // folder as long as the whole disc (which the readers read, as they should) costs little.
  static constexpr uint32_t kMaxSectors = 1u << 12;
  static constexpr uint16_t kUnreadable = 0x8000;
  static constexpr std::array<uint8_t, 6> kMedia = {
      DrvLib::MediumType::kCDROM,     DrvLib::MediumType::kDVDROM, DrvLib::MediumType::kCDRW,
      DrvLib::MediumType::kDVDPlusRW, DrvLib::MediumType::kBDR,    DrvLib::MediumType::kBDRE};

  explicit SparseDisc(std::span<const uint8_t> input) {
    Choices choices(input);
    sectors_ = std::min(Little(choices, 4), kMaxSectors);
    const uint32_t last = Little(choices, 4);
    code = kMedia[choices.Byte() % kMedia.size()];
    const bool lastRecorded = (choices.Byte() & 1) != 0;
    for (std::span<const uint8_t> rest = choices.Rest(); rest.size() >= 6;) {
      Choices record(rest);
      const uint32_t sector = Little(record, 4);
      const auto length = static_cast<uint16_t>(Little(record, 2));
      rest = record.Rest();
      if (length & kUnreadable) {
        bad_.insert(sector);
        continue;
      }
      const size_t take = std::min<size_t>({length, rest.size(), 2048});
      if (sector < sectors_) {
        sectors[static_cast<int32_t>(sector)].assign(rest.begin(), rest.begin() + take);
      }
      rest = rest.subspan(take);
    }
    discStatus = 2;
    lastSessionState = 3;
    if (sectors_ == 0) return;
    capacity = DrvLib::Capacity{sectors_ - 1, 2048};
    const auto track = [&](uint32_t start, uint32_t end, uint16_t session) {
      DrvLib::fake::Track t{.start = start, .size = end - start, .session = session};
      if (lastRecorded) t.lastRecorded = end - 1;
      tracks.push_back(t);
      sessions = session;
    };
    if (last > 0 && last < sectors_) track(0, last, 1);
    track(last < sectors_ ? last : 0, sectors_, static_cast<uint16_t>(tracks.size() + 1));
  }

  uint32_t Sectors() const { return sectors_; }

  bool Read10(int32_t lba, uint16_t count, DrvLib::DataBuffer buffer) override {
    FUZZ_CHECK(buffer.size() >= size_t{count} * 2048);
    const auto first = static_cast<uint32_t>(lba);
    if (lba < 0 || first > sectors_ || count > sectors_ - first) {
      ++failedReads;
      if (strictRange) FUZZ_CHECK(!"a read beyond the medium");
      return Fail(DrvLib::fake::kOutOfRange);
    }
    if (!bad_.empty() && bad_.lower_bound(first) != bad_.end() &&
        *bad_.lower_bound(first) < first + count) {
      ++failedReads;
      return Fail(DrvLib::fake::kMediumError);
    }
    std::fill(buffer.begin(), buffer.begin() + size_t{count} * 2048, uint8_t{0});
    for (auto it = sectors.lower_bound(lba); it != sectors.end() && it->first < lba + count; ++it) {
      std::copy(it->second.begin(), it->second.end(),
                buffer.begin() + size_t(it->first - lba) * 2048);
    }
    return Ok();
  }

  // Reads refused so far.
  uint64_t failedReads = 0;
  // A read beyond the medium breaks a promise (where the reader knows the medium's size).
  bool strictRange = false;

 private:
  static uint32_t Little(Choices& choices, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint32_t{choices.Byte()} << (8 * i);
    return value;
  }

  uint32_t sectors_ = 0;
  std::set<uint32_t> bad_;
};

}  // namespace fuzz
