#pragma once
// A checker of CD-ROM sectors written from the definitions of ECMA-130, sharing nothing with
// the encoder: the EDC as a polynomial division bit by bit, the RSPC as syndromes of the check
// matrices of Annex A with field products computed by shifting, the scrambler as the
// recurrence of its polynomial, the Q sub-channel CRC as a polynomial division.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ecma130 {

// Product in GF(2^8) modulo x^8 + x^4 + x^3 + x^2 + 1.
inline uint8_t Multiply(uint8_t a, uint8_t b) {
  unsigned product = 0;
  unsigned x = a;
  for (unsigned y = b; y != 0; y >>= 1) {
    if (y & 1) product ^= x;
    x <<= 1;
    if (x & 0x100) x ^= 0x11D;
  }
  return static_cast<uint8_t>(product);
}

inline uint8_t AlphaPower(int n) {
  uint8_t value = 1;
  for (int i = 0; i < n; ++i) value = Multiply(value, 2);
  return value;
}

// 14.3: the bytes from `first` to the end, a 4-byte EDC last, each byte least significant bit
// first, form a polynomial (first bit = highest power) that P(x) divides.
inline bool EdcHolds(std::span<const uint8_t> sector, size_t first, size_t edcOffset) {
  // P(x) = x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1.
  constexpr uint64_t kP = (uint64_t{1} << 32) | (1u << 31) | (1u << 16) | (1u << 15) | (1u << 4) |
                          (1u << 3) | (1u << 1) | 1u;
  uint64_t remainder = 0;
  for (size_t i = first; i < edcOffset + 4; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      remainder = (remainder << 1) | ((sector[i] >> bit) & 1);
      if (remainder >> 32) remainder ^= kP;
    }
  }
  return remainder == 0;
}

// Annex A: bytes 12-2351 are 1170 words; each byte plane holds the symbols S(n) at
// 12 + 2n + plane. Every P-vector and Q-vector must give two zero syndromes.
inline bool ParityHolds(std::span<const uint8_t> sector) {
  for (size_t plane = 0; plane < 2; ++plane) {
    const auto s = [&](size_t n) { return sector[12 + 2 * n + plane]; };
    for (size_t np = 0; np < 43; ++np) {  // V_P = S(43 Mp + Np), Mp = 0..25
      uint8_t s0 = 0;
      uint8_t s1 = 0;
      for (int mp = 0; mp < 26; ++mp) {
        const uint8_t v = s(43 * static_cast<size_t>(mp) + np);
        s0 ^= v;
        s1 ^= Multiply(AlphaPower(25 - mp), v);
      }
      if (s0 != 0 || s1 != 0) return false;
    }
    for (size_t nq = 0; nq < 26; ++nq) {  // V_Q = S((44 Mq + 43 Nq) mod 1118), then 2 parity
      std::vector<uint8_t> v;
      for (size_t mq = 0; mq < 43; ++mq) v.push_back(s((44 * mq + 43 * nq) % 1118));
      v.push_back(s(43 * 26 + nq));
      v.push_back(s(44 * 26 + nq));
      uint8_t s0 = 0;
      uint8_t s1 = 0;
      for (size_t i = 0; i < v.size(); ++i) {
        s0 ^= v[i];
        s1 ^= Multiply(AlphaPower(44 - static_cast<int>(i)), v[i]);
      }
      if (s0 != 0 || s1 != 0) return false;
    }
  }
  return true;
}

// Annex B: the sequence of x^15 + x + 1 from the register preset to 1, as bytes of which the
// first bit is the least significant.
inline std::vector<uint8_t> ScramblerSequence(size_t bytes) {
  std::vector<int> bits(bytes * 8);
  for (size_t n = 0; n < bits.size(); ++n) {
    bits[n] = n < 15 ? (n == 0 ? 1 : 0) : bits[n - 15] ^ bits[n - 14];
  }
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bits.size(); ++i) out[i / 8] |= static_cast<uint8_t>(bits[i] << (i % 8));
  return out;
}

// 22.3.6: the 80 bits of CONTROL, ADR and Q data followed by the 16 CRC bits as recorded
// (inverted), most significant bit first, form a polynomial that G(x) divides once the CRC
// bits are inverted back.
inline bool QCrcHolds(std::span<const uint8_t> q /*12 bytes*/) {
  constexpr uint32_t kG = (1u << 16) | (1u << 12) | (1u << 5) | 1u;  // x^16 + x^12 + x^5 + 1
  uint32_t remainder = 0;
  for (size_t i = 0; i < 12; ++i) {
    const uint8_t byte = i < 10 ? q[i] : static_cast<uint8_t>(~q[i]);
    for (int bit = 7; bit >= 0; --bit) {
      remainder = (remainder << 1) | ((byte >> bit) & 1);
      if (remainder >> 16) remainder ^= kG;
    }
  }
  return remainder == 0;
}

}  // namespace ecma130
