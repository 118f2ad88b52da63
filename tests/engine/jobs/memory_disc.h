/*
 * Builds a fake disc whose sector bytes are computed from their address, so a test can compute
 * what it expects again instead of keeping a copy. Callbacks registered with the recording object
 * as their user pointer turn verification events into text lines and sector records. The accessors
 * run a delivery pass before they look at these, so a test sees what was reported up to that call.
 */
#pragma once
// Discs held in memory for the verifiers and the image creation task, and the verification
// events as a caller receives them.
#include <set>
#include <string>
#include <vector>

#include "../devices/fake_disc_device.h"
#include "core/callbacks.h"
#include "core/logger.h"
#include "platform/text.h"

namespace jobtest {

// A disc of `sectors` sectors whose sector i holds bytes made from i; some do not read.
class MemoryDisc : public DrvLib::fake::Device {
 public:
  MemoryDisc(uint8_t medium, uint32_t count, const char16_t* name = u"D:") {
    code = medium;
    // The capacity names the last address, not the count: 64 sectors give 63, so the count must be
    // at least 1.
    capacity = DrvLib::Capacity{count - 1, 2048};
    identity_.displayName = name;
    for (uint32_t i = 0; i < count; ++i) sectors[static_cast<int32_t>(i)] = Content(i);
  }
  static std::vector<uint8_t> Content(uint32_t sector) {
    std::vector<uint8_t> bytes(2048);
    // Bytes wrap at 256: sector 63 starts with 441 - 256 = 185. Neighbours differ by 7 at every
    // offset, but sectors 256 apart are equal.
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<uint8_t>(sector * 7 + k);
    return bytes;
  }
  bool Read10(int32_t lba, uint16_t count, DrvLib::DataBuffer buffer) override {
    for (uint16_t i = 0; i < count; ++i) {
      // One listed sector fails the whole request: with 63 unreadable, a read of 4 from 60 fails.
      if (unreadable.contains(lba + i))
        return Begin(DrvLib::fake::Op::kRead10) && Fail(DrvLib::fake::kMediumError);
    }
    return Device::Read10(lba, count, buffer);
  }
  std::set<int32_t> unreadable;
};

// The verification events as a caller receives them, one line each.
class VerifyEvents {
 public:
  // The callbacks keep this address, so the object must not be moved or copied while events may
  // arrive.
  VerifyEvents() {
    using Slots = CallBacks::Registrations;
    callbacks.Set<&Slots::startVerify>(
        +[](void* u) { Of(u).Add("StartVerify"); }, this);
    callbacks.Set<&Slots::verifyFile>(
        +[](const vx_char* name, void* u) { Of(u).Add("VerifyFile " + Text(name)); }, this);
    callbacks.Set<&Slots::verifyError>(
        +[](const vx_char* name, const vx_char* text, void* u) {
          Of(u).Add("VerifyError " + Text(name) + ": " + Text(text));
        },
        this);
    callbacks.Set<&Slots::verifyDone>(
        +[](int32_t errors, void* u) { Of(u).Add("VerifyDone " + std::to_string(errors)); }, this);
    callbacks.Set<&Slots::verifySector>(
        +[](double sector, double all, uint8_t good, void* u) {
          Of(u).sectors.push_back({static_cast<int>(sector), static_cast<int>(all), good != 0});
        },
        this);
  }
  struct Sector {
    int sector, all;
    bool good;
    bool operator==(const Sector&) const = default;
  };
  const std::vector<std::string>& Lines() {
    callbacks.DeliverPass();
    return lines;
  }
  // Bad sectors come in order of delivery, repeats included.
  std::vector<int> Bad() {
    callbacks.DeliverPass();
    std::vector<int> bad;
    for (const Sector& s : sectors)
      if (!s.good) bad.push_back(s.sector);
    return bad;
  }

  // Must stand before callbacks, which is built from it.
  KLogger log;
  CallBacks callbacks{log};
  std::vector<std::string> lines;
  std::vector<Sector> sectors;

 private:
  static VerifyEvents& Of(void* u) { return *static_cast<VerifyEvents*>(u); }
  static std::string Text(const vx_char* t) { return t ? platform::text::Utf16ToUtf8(t) : ""; }
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

}  // namespace jobtest
