#include "devices/sector_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/exception.h"
#include "vxdata.h"

namespace SectorCodec {
namespace {

// ECMA-130 14.3: P(x) = (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), fed least significant bit
// first, so the table holds the bit-reversed polynomial.
constexpr uint32_t kEdcPolynomialReversed = 0xD8018001;

constexpr std::array<uint32_t, 256> MakeEdcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t edc = i;
    for (int bit = 0; bit < 8; ++bit) edc = (edc >> 1) ^ ((edc & 1) ? kEdcPolynomialReversed : 0);
    table[i] = edc;
  }
  return table;
}
constexpr auto kEdcTable = MakeEdcTable();

// GF(2^8) of ECMA-130 Annex A: the field polynomial x^8 + x^4 + x^3 + x^2 + 1, primitive
// element alpha = x. kExp is doubled so that a sum of two logarithms needs no reduction.
constexpr unsigned kFieldPolynomial = 0x11D;
constexpr unsigned kFieldOrder = 255;

struct GaloisTables {
  std::array<uint8_t, 2 * kFieldOrder> exp{};
  std::array<uint8_t, 256> log{};
};

constexpr GaloisTables MakeGaloisTables() {
  GaloisTables t{};
  unsigned x = 1;
  for (unsigned i = 0; i < kFieldOrder; ++i) {
    t.exp[i] = t.exp[i + kFieldOrder] = static_cast<uint8_t>(x);
    t.log[x] = static_cast<uint8_t>(i);
    x <<= 1;
    if (x & 0x100) x ^= kFieldPolynomial;
  }
  return t;
}
constexpr auto kGf = MakeGaloisTables();

// The RSPC sees bytes 12-2351 as 1170 16-bit words; the even and the odd bytes form two
// independent planes coded alike (Annex A). Symbol n of a plane is byte 12 + 2n + plane.
constexpr size_t kPColumns = 43;     // P-vectors per plane
constexpr size_t kPDataRows = 24;    // data symbols of a P-vector; 2 parity symbols follow
constexpr size_t kQDiagonals = 26;   // Q-vectors per plane
constexpr size_t kQDataLength = 43;  // data symbols of a Q-vector; 2 parity symbols follow
constexpr size_t kQWrap = 1118;      // symbols that the Q diagonals run through

constexpr size_t BytePosition(size_t symbol, size_t plane) {
  return kHeaderOffset + 2 * symbol + plane;
}

// The two check symbols of a (k + 2, k) vector with the check matrix
// [1 ... 1; alpha^(k+1) ... alpha 1]. A = sum of the data symbols, B = their weighted sum;
// the parity p0 (weight alpha) and p1 (weight 1) satisfy p0 + p1 = A, alpha p0 + p1 = B, so
// p0 = (A + B) / (alpha + 1).
struct ParityPair {
  uint8_t p0 = 0;
  uint8_t p1 = 0;
};

class ParityAccumulator {
 public:
  // `symbol` at data position i of a vector of k data symbols has the weight alpha^(k+1-i).
  void Add(uint8_t symbol, unsigned weightLog) {
    if (symbol == 0) return;
    sum_ ^= symbol;
    weighted_ ^= kGf.exp[kGf.log[symbol] + weightLog];
  }
  ParityPair Finish() const {
    const uint8_t both = sum_ ^ weighted_;
    if (both == 0) return {0, sum_};
    const uint8_t p0 = kGf.exp[kGf.log[both] + kFieldOrder - kGf.log[3]];  // 3 = alpha + 1
    return {p0, static_cast<uint8_t>(sum_ ^ p0)};
  }

 private:
  uint8_t sum_ = 0;
  uint8_t weighted_ = 0;
};

// Encodes `count` vectors of `dataLength` data symbols in both planes at once. `symbolOf`
// (vector, position) gives a data symbol's number; the vector's two parity symbols are
// parityStart + vector and parityStart + count + vector.
template <typename SymbolOf>
void EncodeVectors(Sector sector, size_t count, size_t dataLength, size_t parityStart,
                   SymbolOf symbolOf) {
  for (size_t vector = 0; vector < count; ++vector) {
    ParityAccumulator even;
    ParityAccumulator odd;
    for (size_t i = 0; i < dataLength; ++i) {
      const auto weightLog = static_cast<unsigned>(dataLength + 1 - i);
      const size_t symbol = symbolOf(vector, i);
      even.Add(sector[BytePosition(symbol, 0)], weightLog);
      odd.Add(sector[BytePosition(symbol, 1)], weightLog);
    }
    const ParityPair e = even.Finish();
    const ParityPair o = odd.Finish();
    const size_t p0 = parityStart + vector;
    const size_t p1 = p0 + count;
    sector[BytePosition(p0, 0)] = e.p0;
    sector[BytePosition(p0, 1)] = o.p0;
    sector[BytePosition(p1, 0)] = e.p1;
    sector[BytePosition(p1, 1)] = o.p1;
  }
}

constexpr std::array<uint8_t, 12> kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t kHeaderEnd = 16;

// Annex B: the 15-bit shift register x^15 + x + 1, preset to 1, least significant bit first.
constexpr size_t kScrambledSize = kSectorSize - kHeaderOffset;
constexpr std::array<uint8_t, kScrambledSize> MakeScramblerTable() {
  std::array<uint8_t, kScrambledSize> table{};
  unsigned shift = 1;
  for (auto& byte : table) {
    unsigned value = 0;
    for (int bit = 0; bit < 8; ++bit) {
      value |= (shift & 1) << bit;
      const unsigned feedback = (shift ^ (shift >> 1)) & 1;
      shift = (shift >> 1) | (feedback << 14);
    }
    byte = static_cast<uint8_t>(value);
  }
  return table;
}
constexpr auto kScrambler = MakeScramblerTable();
static_assert(kScrambledSize % 4 == 0);

constexpr uint8_t kMode1 = 1;
constexpr uint8_t kMode2 = 2;

void WriteHeader(Sector sector, MSFTime address, uint8_t mode) {
  std::ranges::copy(kSync, sector.begin());
  address.ToBCD();
  sector[kHeaderOffset] = address.minute;
  sector[kHeaderOffset + 1] = address.second;
  sector[kHeaderOffset + 2] = address.frame;
  sector[kHeaderOffset + 3] = mode;
}

void StoreEdc(Sector sector, size_t first, size_t offset) {
  const uint32_t edc =
      ComputeEDC(sector, static_cast<int64_t>(first), static_cast<int64_t>(offset) - 1);
  for (size_t i = 0; i < 4; ++i) sector[offset + i] = static_cast<uint8_t>(edc >> (8 * i));
}

void ComputeEcc(Sector sector) {
  ComputePParity(sector);
  ComputeQParity(sector);
}

}  // namespace

uint32_t ComputeEDC(std::span<const uint8_t> bytes, int64_t first, int64_t last) {
  if (last < first) return 0;
  if (first < 0 || static_cast<uint64_t>(last) >= bytes.size()) {
    throw KException(VX_BAD_PARAMETER, u"EDC range outside the buffer");
  }
  uint32_t edc = 0;
  for (const uint8_t b :
       bytes.subspan(static_cast<size_t>(first), static_cast<size_t>(last - first + 1))) {
    edc = (edc >> 8) ^ kEdcTable[(edc ^ b) & 0xFF];
  }
  return edc;
}

void ComputePParity(Sector sector) {
  std::fill_n(sector.begin() + kPParityOffset, kPParitySize, uint8_t{0});
  // P-vector `column`: S(43 row + column), rows 0-23 data; parity rows 24 and 25.
  EncodeVectors(sector, kPColumns, kPDataRows, kPColumns * kPDataRows,
                [](size_t column, size_t row) { return kPColumns * row + column; });
}

void ComputeQParity(Sector sector) {
  std::fill_n(sector.begin() + kQParityOffset, kQParitySize, uint8_t{0});
  // Q-vector `diagonal`: S((44 m + 43 diagonal) mod 1118), m 0-42; parity S(1118 + diagonal)
  // and S(1144 + diagonal).
  EncodeVectors(sector, kQDiagonals, kQDataLength, kQWrap,
                [](size_t diagonal, size_t m) { return (44 * m + 43 * diagonal) % kQWrap; });
}

void Scramble(Sector sector) {
  for (size_t i = 0; i < kScrambledSize; i += 4) {
    uint32_t data;
    uint32_t key;
    std::memcpy(&data, sector.data() + kHeaderOffset + i, 4);
    std::memcpy(&key, kScrambler.data() + i, 4);
    data ^= key;
    std::memcpy(sector.data() + kHeaderOffset + i, &data, 4);
  }
}

void EncodeMode1Sector(Sector sector, MSFTime address, bool writeHeader, bool writeEdcEcc) {
  // The header comes first so that EDC and parity cover it.
  if (writeHeader) WriteHeader(sector, address, kMode1);
  if (!writeEdcEcc) return;
  std::fill_n(sector.begin() + kMode1IntermediateOffset, kPParityOffset - kMode1IntermediateOffset,
              uint8_t{0});
  StoreEdc(sector, 0, kMode1EdcOffset);
  ComputeEcc(sector);
}

void EncodeMode2Form1Sector(Sector sector, MSFTime address, bool writeHeader, bool writeEdcEcc) {
  if (writeEdcEcc) {
    std::array<uint8_t, kHeaderEnd> kept{};
    if (writeHeader) {
      std::ranges::copy(kSync, sector.begin());
    } else {
      std::copy_n(sector.begin(), kHeaderEnd, kept.begin());
    }
    // ECMA-130 14.5.2: Form 1 parity is computed as if the header were zero, so that a
    // sector keeps its parity wherever it is written.
    std::fill_n(sector.begin() + kHeaderOffset, kHeaderEnd - kHeaderOffset, uint8_t{0});
    StoreEdc(sector, kSubheaderOffset, kForm1EdcOffset);
    ComputeEcc(sector);
    if (!writeHeader) {
      std::ranges::copy(kept, sector.begin());
      return;
    }
  }
  if (writeHeader) WriteHeader(sector, address, kMode2);
}

void EncodeMode2Form2Sector(Sector sector, MSFTime address, bool writeHeader, bool writeEdc) {
  if (writeEdc) StoreEdc(sector, kSubheaderOffset, kForm2EdcOffset);
  if (writeHeader) WriteHeader(sector, address, kMode2);
}

void EncodeMode2Header(Sector sector, MSFTime address, bool writeHeader) {
  if (writeHeader) WriteHeader(sector, address, kMode2);
}

}  // namespace SectorCodec
