#pragma once
// Checks of raw CD sectors written from the definitions of the standards alone, so that they
// share nothing with the engine's encoder: the EDC (ECMA-130 14.3), the P and Q parity of the
// Reed-Solomon product code (ECMA-130 Annex A) as syndromes that must vanish, and the CRC of
// the Q sub-channel (IEC 60908 17.5.1). Everything works bit by bit, as the texts put it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace cdcheck {

// EDC: P(x) = (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), the bytes taken least significant
// bit first, the register starting at zero; the 32 parity bits follow least significant
// byte first.
inline uint32_t Edc(std::span<const uint8_t> bytes) {
  // x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1 with the bit order reversed.
  constexpr uint32_t kReversed = 0xD8018001;
  uint32_t r = 0;
  for (const uint8_t byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      const uint32_t in = (byte >> bit) & 1;
      const bool top = ((r ^ in) & 1) != 0;
      r >>= 1;
      if (top) r ^= kReversed;
    }
  }
  return r;
}

inline uint32_t StoredLe32(std::span<const uint8_t> sector, size_t at) {
  return uint32_t{sector[at]} | uint32_t{sector[at + 1]} << 8 | uint32_t{sector[at + 2]} << 16 |
         uint32_t{sector[at + 3]} << 24;
}

// GF(2^8) with the field polynomial x^8 + x^4 + x^3 + x^2 + 1; alpha = x.
inline uint8_t GfMultiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  while (b) {
    if (b & 1) product ^= a;
    const bool carry = a & 0x80;
    a = static_cast<uint8_t>(a << 1);
    if (carry) a ^= 0x1D;
    b >>= 1;
  }
  return product;
}

// A code word c[0..n-1] of the RSPC has c(1) = 0 and c(alpha) = 0 for the polynomial
// c[0] x^(n-1) + ... + c[n-1].
template <typename Symbol>
bool CodeWordHolds(size_t n, Symbol symbol) {
  uint8_t s0 = 0, s1 = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = symbol(i);
    s0 ^= c;
    s1 = static_cast<uint8_t>(GfMultiply(s1, 2) ^ c);
  }
  return s0 == 0 && s1 == 0;
}

// Bytes 12-2351 as 1170 words of two bytes; the MSB and LSB planes are separate codes. P:
// 43 columns of 26 words; Q: 26 diagonals of 43 words and two parity words.
inline bool ParityHolds(std::span<const uint8_t> sector) {
  const auto word = [&](size_t w, size_t plane) { return sector[12 + 2 * w + plane]; };
  for (size_t plane = 0; plane < 2; ++plane) {
    for (size_t column = 0; column < 43; ++column) {
      if (!CodeWordHolds(26, [&](size_t i) { return word(43 * i + column, plane); })) return false;
    }
    for (size_t diagonal = 0; diagonal < 26; ++diagonal) {
      const auto symbol = [&](size_t i) {
        if (i < 43) return word((44 * i + 43 * diagonal) % 1118, plane);
        return word(1118 + 26 * (i - 43) + diagonal, plane);
      };
      if (!CodeWordHolds(45, symbol)) return false;
    }
  }
  return true;
}

// The whole Mode 1 sector of `address` (MSF in the header, BCD).
inline bool Mode1SectorHolds(std::span<const uint8_t> sector, std::array<uint8_t, 3> bcdAddress) {
  static constexpr uint8_t kSync[12] = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  for (size_t i = 0; i < 12; ++i) {
    if (sector[i] != kSync[i]) return false;
  }
  if (sector[12] != bcdAddress[0] || sector[13] != bcdAddress[1] || sector[14] != bcdAddress[2] ||
      sector[15] != 1) {
    return false;
  }
  if (Edc(sector.first(2064)) != StoredLe32(sector, 2064)) return false;
  for (size_t i = 2068; i < 2076; ++i) {
    if (sector[i] != 0) return false;
  }
  return ParityHolds(sector);
}

// Q: x^16 + x^12 + x^5 + 1 over the first 80 bits, most significant first, stored inverted.
inline uint16_t QCrc(std::span<const uint8_t> q) {
  uint16_t r = 0;
  for (size_t i = 0; i < 10; ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool top = ((r >> 15) ^ ((q[i] >> bit) & 1)) != 0;
      r = static_cast<uint16_t>(r << 1);
      if (top) r ^= 0x1021;
    }
  }
  return static_cast<uint16_t>(~r);
}

inline bool QCrcHolds(std::span<const uint8_t, 12> q) {
  const uint16_t r = QCrc(q);
  return q[10] == (r >> 8) && q[11] == (r & 0xFF);
}

// The CRC of the first ten bytes into the last two.
inline void PutQCrc(std::array<uint8_t, 12>& q) {
  const uint16_t r = QCrc(q);
  q[10] = static_cast<uint8_t>(r >> 8);
  q[11] = static_cast<uint8_t>(r);
}

// Bit 6 of the 96 bytes of raw P-W, most significant bit first.
inline std::array<uint8_t, 12> QOf(std::span<const uint8_t> sub) {
  std::array<uint8_t, 12> q{};
  for (size_t i = 0; i < 96; ++i)
    q[i / 8] |= static_cast<uint8_t>(((sub[i] >> 6) & 1) << (7 - i % 8));
  return q;
}

inline uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); }

// The address of a sector as minute, second and frame, in BCD.
inline std::array<uint8_t, 3> BcdMsf(int32_t lba) {
  int32_t f = lba >= -150 ? lba + 150 : lba + 450150;
  return {Bcd(f / 4500), Bcd(f / 75 % 60), Bcd(f % 75)};
}

}  // namespace cdcheck
