#pragma once
// CD sectors as ECMA-130 lays them out: the 2352-byte main channel of data sectors with their
// sync, header, EDC and ECC, and the 96-byte sub-channel whose Q channel carries the position.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform::simulator {

inline constexpr size_t kCdRawBytes = 2352;
inline constexpr size_t kSubBytes = 96;
inline constexpr size_t kUserBytes = 2048;
inline constexpr size_t kMode2FormlessBytes = 2336;
inline constexpr size_t kForm2UserBytes = 2324;
inline constexpr int64_t kPregapBlocks = 150;  // 2 seconds: MSF 00:02:00 is LBA 0

using RawSector = std::array<uint8_t, kCdRawBytes>;
using SubChannel = std::array<uint8_t, kSubBytes>;

struct Msf {
  uint8_t minute, second, frame;
};
// MMC-5 Table 23: LBA -150 is 00:00:00; lead-in addresses from -45150 wrap to 90:00:00 and up.
Msf ToMsf(int64_t lba);
int64_t FromMsf(Msf msf);
inline uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); }
inline int FromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// ECMA-130 14.3: EDC over the given bytes.
uint32_t Edc(std::span<const uint8_t> bytes);
// ECMA-130 Annex A: P and Q parity of a Mode 1 or Mode 2 Form 1 sector.
void ComputeEcc(RawSector& sector);

// Whole sectors from their user data; `lba` gives the header address.
RawSector MakeMode1Sector(int64_t lba, std::span<const uint8_t> user /*2048*/);
// Mode 2: `subheader` is 8 bytes; form 1 carries 2048 user bytes, form 2 2324.
RawSector MakeMode2Sector(int64_t lba, std::span<const uint8_t> subheader,
                          std::span<const uint8_t> user);
RawSector MakeMode2FormlessSector(int64_t lba, std::span<const uint8_t> user /*2336*/);
bool HasSync(std::span<const uint8_t> sector);
// Data sectors go to the disc scrambled (ECMA-130 Annex B); the same sequence undoes it.
void Descramble(RawSector& sector);
// The form of a Mode 2 sector from its sub-mode byte: 1 or 2.
int Mode2Form(std::span<const uint8_t> sector);

// CRC-16 of the Q channel and CD-Text packs (x^16 + x^12 + x^5 + 1), stored inverted.
uint16_t Crc16(std::span<const uint8_t> bytes);

// The 12 bytes of the Q channel: control/ADR, then 9 data bytes, then the CRC.
using QChannel = std::array<uint8_t, 12>;

struct QPosition {
  uint8_t control = 0;  // the track's control nibble
  int track = 1;        // 1..99, or 0xAA for the lead-out
  int index = 1;
  int64_t relative = 0;  // blocks from the track's start; negative in the pre-gap
  int64_t absolute = 0;  // the block's LBA
};
QChannel MakePositionQ(const QPosition& p);
// Q with ADR 2 (media catalogue number, 13 digits) or ADR 3 (ISRC, 12 characters).
QChannel MakeCatalogQ(uint8_t control, const std::string& mcn, int64_t absolute);
QChannel MakeIsrcQ(uint8_t control, const std::string& isrc, int64_t absolute);
bool QCrcValid(const QChannel& q);
std::string DecodeCatalog(const QChannel& q);
std::string DecodeIsrc(const QChannel& q);

// Raw P-W: byte i holds bit i of P (bit 7), Q (bit 6) and the R-W symbol (bits 5..0).
SubChannel MakeSubChannel(bool pause, const QChannel& q);
QChannel ExtractQ(std::span<const uint8_t> sub);

}  // namespace platform::simulator
