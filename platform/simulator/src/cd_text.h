#pragma once
// CD-Text as it is recorded in the R-W sub-channel of the lead-in (MMC-5 Annex J): packs of
// 18 bytes, each carried as 24 six-bit symbols, four packs to a sector. The drive keeps the
// R-W symbols as the host sent them and reads the packs back from them.
#include <cstdint>
#include <span>
#include <vector>

namespace platform::simulator {

inline constexpr size_t kCdTextPackBytes = 18;

class CdTextCollector {
 public:
  // Takes the 96 sub-channel bytes of one lead-in sector.
  void Add(std::span<const uint8_t> sub);
  // Takes one pack of 18 bytes as read before.
  void AddPack(std::span<const uint8_t> pack);
  // The distinct packs whose CRC holds, in block and sequence order: the lead-in repeats them.
  std::vector<uint8_t> Packs() const;

 private:
  std::vector<std::vector<uint8_t>> packs_;
};

}  // namespace platform::simulator
