/*
 * Builds CD sectors with their check codes, and the 12-byte Q frames that travel beside them, and
 * reads both back. A sector is filled from the front: header, user bytes, EDC, then the parity
 * computed over them, so a later change to covered bytes makes the codes stale. Q frames likewise
 * get their CRC last. ToMsf supplies the times for headers and Q frames alike, while
 * MakeSubChannel and ExtractQ convert between a packed Q frame and the one-bit-per-byte form of
 * the subchannel.
 */
#include "cd_sector.h"

#include <algorithm>
#include <cstring>

namespace platform::simulator {
namespace {

constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

// The CRC remainder of each byte value, worked out low bit first, which lets Edc advance a whole
// byte per step.
struct EdcTable {
  uint32_t v[256];
  constexpr EdcTable() : v{} {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t e = i;
      for (int b = 0; b < 8; ++b) e = (e >> 1) ^ ((e & 1) ? 0xD8018001u : 0u);
      v[i] = e;
    }
  }
};
constexpr EdcTable kEdc;

// GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1 (ECMA-130 Annex A).
struct EccTables {
  uint8_t forward[256];
  uint8_t backward[256];
  constexpr EccTables() : forward{}, backward{} {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t j = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
      forward[i] = static_cast<uint8_t>(j);
      // j is i doubled in the field, so i ^ j is i times 3 and this table divides by 3: for i = 1,
      // j = 2 and backward[3] = 1. Tripling is one-to-one, so no entry stays unset.
      backward[i ^ j] = static_cast<uint8_t>(i);
    }
  }
};
constexpr EccTables kEcc;

// One parity pass over the 2340 bytes from the header: `majors` code words of `minors` bytes.
void EccPass(const uint8_t* src, size_t majors, size_t minors, size_t majorMult, size_t minorInc,
             uint8_t* dest) {
  const size_t size = majors * minors;
  for (size_t major = 0; major < majors; ++major) {
    // Code words start in pairs on neighbouring bytes: with a majorMult of 86, word 3 starts at 86
    // + 1 = 87.
    size_t index = (major >> 1) * majorMult + (major & 1);
    uint8_t a = 0, b = 0;
    for (size_t minor = 0; minor < minors; ++minor) {
      const uint8_t t = src[index];
      index += minorInc;
      // Q words run diagonally and wrap to the start: word 51 begins at 2151, and its next byte is
      // 2239 - 2236 = 3.
      if (index >= size) index -= size;
      a ^= t;
      b ^= t;
      a = kEcc.forward[a];
    }
    // Finds parity bytes p and q that bring both sums to zero: p ^ q = b and 2(a ^ p) ^ q = 0 give
    // 3p = 2a ^ b.
    a = kEcc.backward[kEcc.forward[a] ^ b];
    dest[major] = a;
    dest[major + majors] = static_cast<uint8_t>(a ^ b);
  }
}

void PutHeader(RawSector& s, int64_t lba, uint8_t mode) {
  std::memcpy(s.data(), kSync, sizeof kSync);
  const auto msf = ToMsf(lba);
  s[12] = Bcd(msf.minute);
  s[13] = Bcd(msf.second);
  s[14] = Bcd(msf.frame);
  s[15] = mode;
}

// The code covers the bytes from `from` up to `to` and is stored right at `to`, least significant
// byte first.
void PutEdc(RawSector& s, size_t from, size_t to) {
  const uint32_t edc = Edc(std::span(s).subspan(from, to - from));
  for (int i = 0; i < 4; ++i) s[to + i] = static_cast<uint8_t>(edc >> (8 * i));
}

}  // namespace

Msf ToMsf(int64_t lba) {
  int64_t f = lba + kPregapBlocks;
  // Times before 00:00:00 wrap to the top of a 100-minute clock: f = -1 becomes 449,999, which is
  // 99:59:74.
  if (f < 0) f += 450'000;
  return {static_cast<uint8_t>(f / (60 * 75)), static_cast<uint8_t>(f / 75 % 60),
          static_cast<uint8_t>(f % 75)};
}

int64_t FromMsf(Msf msf) {
  const int64_t f = (int64_t{msf.minute} * 60 + msf.second) * 75 + msf.frame;
  // Minutes from 90 up count as wrapped negative addresses, the reverse of ToMsf, so a positive
  // address survives the round trip only while its time is below 90 minutes.
  return msf.minute >= 90 ? f - 450'000 - kPregapBlocks : f - kPregapBlocks;
}

// The sum starts at 0 and is not inverted, so a run of zero bytes has the code 0.
uint32_t Edc(std::span<const uint8_t> bytes) {
  uint32_t edc = 0;
  for (const uint8_t b : bytes) edc = (edc >> 8) ^ kEdc.v[(edc ^ b) & 0xFF];
  return edc;
}

void ComputeEcc(RawSector& s) {
  // Mode 2 sectors compute parity over a zero header (ECMA-130 14.5).
  uint8_t header[4];
  std::memcpy(header, s.data() + 12, 4);
  if (s[15] == 2) std::memset(s.data() + 12, 0, 4);
  EccPass(s.data() + 12, 86, 24, 2, 86, s.data() + 2076);
  // The Q words cover 52 * 43 = 2236 bytes: the 2064 that P covers and the 172 of P parity, so the
  // P pass must come first.
  EccPass(s.data() + 12, 52, 43, 86, 88, s.data() + 2248);
  std::memcpy(s.data() + 12, header, 4);
}

RawSector MakeMode1Sector(int64_t lba, std::span<const uint8_t> user) {
  RawSector s{};
  PutHeader(s, lba, 1);
  std::memcpy(s.data() + 16, user.data(), std::min(user.size(), kUserBytes));
  // The EDC has to be in place before ComputeEcc, whose parity covers it and the eight zero bytes
  // after it.
  PutEdc(s, 0, 2064);
  ComputeEcc(s);
  return s;
}

RawSector MakeMode2Sector(int64_t lba, std::span<const uint8_t> subheader,
                          std::span<const uint8_t> user) {
  RawSector s{};
  PutHeader(s, lba, 2);
  std::memcpy(s.data() + 16, subheader.data(), std::min<size_t>(subheader.size(), 8));
  // The form is read from the subheader just copied in; an empty subheader leaves zeros and so
  // gives Form 1.
  if (Mode2Form(s) == 2) {
    std::memcpy(s.data() + 24, user.data(), std::min(user.size(), kForm2UserBytes));
    // Form 2 has no parity: user bytes take that room and the EDC fills the last four bytes.
    PutEdc(s, 16, 2348);
  } else {
    std::memcpy(s.data() + 24, user.data(), std::min(user.size(), kUserBytes));
    PutEdc(s, 16, 2072);
    ComputeEcc(s);
  }
  return s;
}

RawSector MakeMode2FormlessSector(int64_t lba, std::span<const uint8_t> user) {
  RawSector s{};
  PutHeader(s, lba, 2);
  std::memcpy(s.data() + 16, user.data(), std::min(user.size(), kMode2FormlessBytes));
  return s;
}

// True also promises a whole 16-byte header, so the mode at byte 15 may be read.
bool HasSync(std::span<const uint8_t> sector) {
  return sector.size() >= 16 && std::equal(kSync, kSync + 12, sector.begin());
}

// Being an XOR with a fixed sequence (0x01, 0x80, ...), a second call restores the input. The sync
// bytes are left as they are.
void Descramble(RawSector& sector) {
  // ECMA-130 Annex B: x^15 + x + 1, preset to 1, least significant bit first.
  uint16_t shift = 1;
  for (size_t i = 12; i < sector.size(); ++i) {
    uint8_t mask = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const uint16_t out = shift & 1;
      mask = static_cast<uint8_t>(mask | out << bit);
      const uint16_t feedback = out ^ ((shift >> 1) & 1);
      shift = static_cast<uint16_t>(shift >> 1 | feedback << 14);
    }
    sector[i] ^= mask;
  }
}

// Meaningful for Mode 2 sectors alone: byte 18 is the third byte of the subheader.
int Mode2Form(std::span<const uint8_t> sector) { return (sector[18] & 0x20) ? 2 : 1; }

uint16_t Crc16(std::span<const uint8_t> bytes) {
  uint16_t crc = 0;
  for (const uint8_t b : bytes) {
    crc ^= static_cast<uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  // The complement makes ten zero bytes give 0xFFFF, so an all-zero Q frame does not pass
  // QCrcValid.
  return static_cast<uint16_t>(~crc);
}

namespace {
void PutCrc(QChannel& q) {
  const uint16_t crc = Crc16(std::span(q).first(10));
  q[10] = static_cast<uint8_t>(crc >> 8);
  q[11] = static_cast<uint8_t>(crc);
}
void PutAbsolute(QChannel& q, int64_t absolute) {
  const auto a = ToMsf(absolute);
  q[7] = Bcd(a.minute);
  q[8] = Bcd(a.second);
  q[9] = Bcd(a.frame);
}
}  // namespace

QChannel MakePositionQ(const QPosition& p) {
  QChannel q{};
  q[0] = static_cast<uint8_t>(p.control << 4 | 1);
  // 0xAA, the lead-out's track number, is stored as it is, not as decimal digits.
  q[1] = p.track == 0xAA ? 0xAA : Bcd(p.track);
  q[2] = Bcd(p.index);
  // The relative time counts down through the pre-gap towards the track's start.
  const int64_t rel = p.relative < 0 ? -p.relative : p.relative;
  // A relative time of -150 is written as 00:02:00.
  q[3] = Bcd(static_cast<int>(rel / (60 * 75)));
  q[4] = Bcd(static_cast<int>(rel / 75 % 60));
  q[5] = Bcd(static_cast<int>(rel % 75));
  PutAbsolute(q, p.absolute);
  PutCrc(q);
  return q;
}

QChannel MakeCatalogQ(uint8_t control, const std::string& mcn, int64_t absolute) {
  QChannel q{};
  q[0] = static_cast<uint8_t>(control << 4 | 2);
  // 13 digits, two to a byte, from byte 1; the last nibble of byte 7 is zero.
  for (size_t i = 0; i < 13 && i < mcn.size(); ++i) {
    const uint8_t digit = static_cast<uint8_t>((mcn[i] - '0') & 0x0F);
    q[1 + i / 2] |= static_cast<uint8_t>(i % 2 ? digit : digit << 4);
  }
  // The digits take the room of the minute and second, so just the frame of the absolute time is
  // kept.
  q[9] = Bcd(ToMsf(absolute).frame);
  PutCrc(q);
  return q;
}

namespace {
// IEC 60908 5.4.3.3: ISRC country and owner characters are 6-bit codes, '0'..'9' as 0..9 and
// 'A'..'Z' as 17..42.
uint8_t IsrcCode(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 17);
  return 0;
}
char IsrcChar(uint8_t code) {
  if (code <= 9) return static_cast<char>('0' + code);
  if (code >= 17 && code <= 42) return static_cast<char>('A' + code - 17);
  return '0';
}
}  // namespace

QChannel MakeIsrcQ(uint8_t control, const std::string& isrc, int64_t absolute) {
  QChannel q{};
  q[0] = static_cast<uint8_t>(control << 4 | 3);
  // Five 6-bit characters in bytes 1..4 (30 bits and two zero bits), then seven BCD digits.
  uint64_t bits = 0;
  for (size_t i = 0; i < 5; ++i) bits = bits << 6 | IsrcCode(i < isrc.size() ? isrc[i] : '0');
  bits <<= 2;
  // The first character fills the top six bits: 'A' (17) followed by '0' makes byte 1 equal to 17
  // << 2 = 0x44.
  for (int i = 0; i < 4; ++i) q[1 + i] = static_cast<uint8_t>(bits >> (24 - 8 * i));
  for (size_t i = 0; i < 7; ++i) {
    const uint8_t digit =
        static_cast<uint8_t>(5 + i < isrc.size() ? (isrc[5 + i] - '0') & 0x0F : 0);
    q[5 + i / 2] |= static_cast<uint8_t>(i % 2 ? digit : digit << 4);
  }
  q[9] = Bcd(ToMsf(absolute).frame);
  PutCrc(q);
  return q;
}

bool QCrcValid(const QChannel& q) {
  const uint16_t crc = Crc16(std::span(q).first(10));
  return q[10] == static_cast<uint8_t>(crc >> 8) && q[11] == static_cast<uint8_t>(crc);
}

// Neither the CRC nor the kind of frame in byte 0 is tested here.
std::string DecodeCatalog(const QChannel& q) {
  std::string mcn;
  for (size_t i = 0; i < 13; ++i) {
    const uint8_t b = q[1 + i / 2];
    mcn.push_back(static_cast<char>('0' + ((i % 2 ? b : b >> 4) & 0x0F)));
  }
  return mcn;
}

std::string DecodeIsrc(const QChannel& q) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits = bits << 8 | q[1 + i];
  std::string isrc;
  // The shifts 26, 20, 14, 8 and 2 undo the packing of MakeIsrcQ and pass over its two fill bits.
  for (int i = 0; i < 5; ++i)
    isrc.push_back(IsrcChar(static_cast<uint8_t>(bits >> (26 - 6 * i) & 0x3F)));
  for (size_t i = 0; i < 7; ++i) {
    const uint8_t b = q[5 + i / 2];
    isrc.push_back(static_cast<char>('0' + ((i % 2 ? b : b >> 4) & 0x0F)));
  }
  return isrc;
}

// Each byte carries one Q bit as 0x40, highest bit first, so byte 10 holds bit 5 of q[1]. The
// pause flag sets 0x80 in all of them.
SubChannel MakeSubChannel(bool pause, const QChannel& q) {
  SubChannel sub{};
  for (size_t i = 0; i < kSubBytes; ++i) {
    const bool qBit = (q[i / 8] >> (7 - i % 8)) & 1;
    sub[i] = static_cast<uint8_t>((pause ? 0x80 : 0) | (qBit ? 0x40 : 0));
  }
  return sub;
}

// Bits other than 0x40 are ignored, and bits missing from a short input stay zero.
QChannel ExtractQ(std::span<const uint8_t> sub) {
  QChannel q{};
  for (size_t i = 0; i < kSubBytes && i < sub.size(); ++i) {
    if (sub[i] & 0x40) q[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  return q;
}

}  // namespace platform::simulator
