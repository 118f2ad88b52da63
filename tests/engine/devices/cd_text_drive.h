#pragma once
// A drive with CD-Text on its disc, for the CD-Text reading tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <optional>

#include "devices/cd_text.h"
#include "fake_disc_device.h"

namespace DrvLib::fake {

inline std::vector<uint8_t> BytesOf(const std::vector<CDTextPack>& packs) {
  std::vector<uint8_t> bytes;
  for (const auto& pack : packs) {
    const auto b = std::bit_cast<std::array<uint8_t, sizeof(CDTextPack)>>(pack);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  return bytes;
}

// A drive whose READ TOC format 5 answers with `answer` (header and packs), sending at most
// `sent` bytes of it.
class CDTextDrive : public Device {
 public:
  explicit CDTextDrive(std::vector<uint8_t> packs = {}, bool* destroyed = nullptr)
      : destroyed_(destroyed) {
    SetPacks(packs);
  }
  ~CDTextDrive() override {
    if (destroyed_) *destroyed_ = true;
  }
  // No packs: a data length of 0, as a disc without CD-Text reports it.
  void SetPacks(const std::vector<uint8_t>& packs) {
    const size_t length = packs.empty() ? 0 : packs.size() + 2;
    answer.assign(4 + packs.size(), 0);
    answer[0] = static_cast<uint8_t>(length >> 8);
    answer[1] = static_cast<uint8_t>(length);
    std::copy(packs.begin(), packs.end(), answer.begin() + 4);
  }

  bool ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf,
               uint8_t control) override {
    asked.push_back(buffer.size());
    EXPECT_EQ(format, 5);
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(msf);
    EXPECT_EQ(control, 0);
    if (failAt && *failAt == asked.size()) return Fail(failure);
    const size_t n = std::min({answer.size(), buffer.size(), sent});
    std::copy_n(answer.begin(), n, buffer.begin());
    return Ok();
  }

  std::vector<uint8_t> answer;
  size_t sent = SIZE_MAX;
  std::optional<size_t> failAt;  // the call that fails, from 1
  SenseCode failure = kMediumError;
  std::vector<size_t> asked;
  bool* destroyed_;
};

}  // namespace DrvLib::fake
