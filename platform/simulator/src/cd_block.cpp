/*
 * Records a CD block in two places: its bytes go to the store when the writing has one, and its
 * address and form go to the disc's extents either way.
 */
#include "cd_block.h"

#include <algorithm>

namespace platform::simulator {

void KeepMode1(Writing& w, int64_t lba, std::span<const uint8_t> user) {
  if (w.store) w.store->WriteUser(lba, user);
  w.disc.AddExtent(lba, 1, BlockForm::Mode1);
}

void KeepMain(Writing& w, int64_t lba, const RawSector& main, std::span<const uint8_t> sub) {
  if (w.store) {
    w.store->WriteRaw(lba, main, sub);
    // Blocks at negative addresses are kept raw, without a copy of their user bytes.
    if (const auto user = UserBytes(main); user && lba >= 0) w.store->WriteUser(lba, *user);
  }
  w.disc.AddExtent(lba, 1, sub.empty() ? BlockForm::Main : BlockForm::MainSub);
}

std::optional<std::span<const uint8_t>> UserBytes(std::span<const uint8_t> main) {
  if (!HasSync(main)) return std::nullopt;
  if (main[15] == 1) return main.subspan(16, kUserBytes);
  // Eight subheader bytes follow the header here, hence 24 instead of 16.
  if (main[15] == 2 && Mode2Form(main) == 1) return main.subspan(24, kUserBytes);
  return std::nullopt;
}

RawSector ToRawSector(std::span<const uint8_t> bytes) {
  RawSector s{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), s.size()), s.begin());
  return s;
}

}  // namespace platform::simulator
