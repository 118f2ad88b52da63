// Media written anywhere once formatted: DVD+RW (MMC-5 4.6), DVD-RAM and BD-RE (4.4, 4.9), and
// DVD-RW in restricted overwrite (4.5.4), which takes whole ECC blocks only.
#include "recorder_families.h"

namespace platform::simulator {
namespace {

class RandomRecorder final : public Recorder {
 public:
  Outcome Write(Writing& w, int64_t lba, int64_t blocks, std::span<const uint8_t> data) override {
    auto& disc = w.disc;
    if (!disc.formatted) return sense::kNotFormatted;
    if (lba < 0 || lba + blocks > disc.capacity) return At(sense::kLbaOutOfRange, lba);
    if (disc.type == MediumType::DvdRw) {
      const int unit = disc.Medium().alignment;
      if (lba % unit || blocks % unit) return At(sense::kInvalidWriteAddress, lba);
    }
    if (data.size() != static_cast<size_t>(blocks) * kUserBytes) return sense::kInvalidFieldInCdb;
    const int64_t n = BlocksBeforeFault(w.faults, lba, blocks);
    if (w.store && n > 0) w.store->WriteUser(lba, data.first(static_cast<size_t>(n) * kUserBytes));
    if (n < blocks) return At(sense::kWriteError, lba + n);
    return std::nullopt;
  }

  Outcome Reserve(Writing&, int64_t) override { return sense::kSequenceError; }

  Outcome Close(Writing& w, int function, int) override {
    // DVD+RW: close function 000b stops background formatting and closing the session ends
    // it (MMC-5 6.3.3.4), which this drive finishes at once; DVD-RW restricted overwrite
    // likewise has nothing left to close.
    const auto type = w.disc.type;
    if ((type == MediumType::DvdPlusRw && (function == 0 || function == 2 || function == 3)) ||
        (type == MediumType::DvdRw && (function == 1 || function == 2))) {
      if (!w.disc.formatted) return sense::kSequenceError;
      return std::nullopt;
    }
    return sense::kInvalidFieldInCdb;
  }

  Outcome Synchronize(Writing&) override { return std::nullopt; }
  Outcome SendCueSheet(Writing&, const View&) override { return sense::kCannotWriteIncompatible; }
};

}  // namespace

Recorder& RandomRecorderInstance() {
  static RandomRecorder recorder;
  return recorder;
}

}  // namespace platform::simulator
