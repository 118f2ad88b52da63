/*
 * Regroups the six-bit R-W symbols of lead-in sectors into 18-byte packs and hands them back
 * sorted, with repeats dropped. Add rejects candidates by type and CRC, AddPack appends its bytes
 * as given, and both feed one list that Packs reads without changing.
 */
#include "cd_text.h"

#include <algorithm>
#include <map>

#include "cd_sector.h"

namespace platform::simulator {

void CdTextCollector::Add(std::span<const uint8_t> sub) {
  constexpr size_t kSymbolsPerPack = 24;
  for (size_t pack = 0; pack + 1 <= sub.size() / kSymbolsPerPack; ++pack) {
    std::vector<uint8_t> bytes(kCdTextPackBytes);
    uint32_t acc = 0;
    int bits = 0;
    size_t out = 0;
    for (size_t i = 0; i < kSymbolsPerPack; ++i) {
      // Leftover bits stay below 8, so four symbols give three bytes: the count goes 6, 12 to 4,
      // 10 to 2, 8 to 0.
      acc = (acc << 6) | (sub[pack * kSymbolsPerPack + i] & 0x3F);
      bits += 6;
      while (bits >= 8) {
        bits -= 8;
        bytes[out++] = static_cast<uint8_t>(acc >> bits);
      }
    }
    // Pack types 80h..8Fh only; a lead-in without CD-Text carries zero symbols.
    const uint16_t crc = Crc16(std::span(bytes).first(16));
    if (bytes[0] < 0x80 || bytes[0] > 0x8F || bytes[16] != static_cast<uint8_t>(crc >> 8) ||
        bytes[17] != static_cast<uint8_t>(crc)) {
      continue;
    }
    packs_.push_back(std::move(bytes));
  }
}

void CdTextCollector::AddPack(std::span<const uint8_t> pack) {
  packs_.emplace_back(pack.begin(), pack.end());
}

std::vector<uint8_t> CdTextCollector::Packs() const {
  // Keyed by block (byte 3, bits 6..4) and sequence number (byte 2).
  std::map<std::pair<int, int>, const std::vector<uint8_t>*> unique;
  // emplace keeps the first pack under a key and ignores later repeats.
  for (const auto& p : packs_) unique.emplace(std::pair{(p[3] >> 4) & 7, int{p[2]}}, &p);
  std::vector<uint8_t> out;
  for (const auto& [key, p] : unique) out.insert(out.end(), p->begin(), p->end());
  return out;
}

}  // namespace platform::simulator
