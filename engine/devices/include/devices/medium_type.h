#pragma once
// The engine's medium codes (0-27, the numbering of the name table in core/name_tables.h) and
// the questions asked of them everywhere.
#include <cstdint>

#include "core/name_tables.h"

namespace DrvLib::MediumType {

enum Code : uint8_t {
  kUnknown = 0,
  kCDROM = 1,
  kCDR = 2,
  kCDRW = 3,
  kDVDROM = 4,
  kDVDR = 5,
  kDVDRAM = 6,
  kDVDRWRestrictedOverwrite = 7,
  kDVDRW = 8,
  kDVDRWSequential = 9,
  kDVDPlusRW = 10,
  kDVDPlusR = 11,
  kDDCDROM = 12,
  kDDCDR = 13,
  kDDCDRW = 14,
  kDVDPlusRDL = 15,
  kDVDPlusRWDL = 16,
  kDVDRDL = 17,
  kBDR = 18,
  kBDRE = 19,
  kBDROM = 20,
  kBDRRRM = 21,
  kHDDVDR = 22,
  kHDDVDRW = 23,
  kHDDVDROM = 24,
  kHDDVDRAM = 25,
  kHDDVDRDL = 26,
  kHDDVDRWDL = 27,
};

}  // namespace DrvLib::MediumType

namespace DrvLib {

// The DDCD codes 12-14 are not CD.
constexpr bool IsCD(uint8_t code) { return code >= 1 && code <= 3; }
constexpr bool IsDVD(uint8_t code) {
  return (code >= 4 && code <= 11) || (code >= 15 && code <= 17);
}
constexpr bool IsBD(uint8_t code) { return code >= 18 && code <= 21; }
constexpr bool IsHDDVD(uint8_t code) { return code >= 22 && code <= 24; }
// Written in place, without erasing first.
constexpr bool IsOverwritable(uint8_t code) {
  return code == 6 || code == 10 || code == 16 || code == 19;
}
// Written in place once formatted: the overwritable media, and a DVD-RW in restricted overwrite,
// whose one session grows over the disc.
constexpr bool IsWrittenInPlace(uint8_t code) { return IsOverwritable(code) || code == 7; }
constexpr bool IsRewritable(uint8_t code) {
  return code == 3 || (code >= 6 && code <= 10) || code == 16 || code == 19;
}
constexpr bool IsWritable(uint8_t code) {
  return code != 1 && code != 4 && code != 20 && code != 24;
}
// KB/s of single speed for the medium's family.
constexpr double OneXSpeed(uint8_t code) {
  if (IsDVD(code)) return 1385.0;
  if (IsBD(code)) return 4495.5;
  return 176.4;
}

}  // namespace DrvLib
