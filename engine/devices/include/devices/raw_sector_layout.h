#pragma once
// Which parts a raw sector of a track format carries and how large each is, and the
// conversion of a sector from the parts a source delivers into the parts a target wants. The
// track format and part numbers are those of the engine's raw track records.
#include <array>
#include <cstdint>
#include <span>

enum TRawwriteTrackFormat : int32_t {
  rtfAudio = 0,
  rtfMode1 = 1,
  rtfMode2Formless = 2,
  rtfMode2Form1 = 3,
  rtfMode2Form2 = 4,
};

// Bit numbers in a 32-bit parts mask; bits above rdtSubchRW are ignored everywhere.
enum TRawwriteDataTypeFlag : int32_t {
  rdtSyncHeader = 0,
  rdtSubheaders = 1,
  rdtData = 2,
  rdtEDCECC = 3,
  rdtSubchPQ = 4,
  rdtSubchPW = 5,
  rdtSubchRW = 6,
};

inline constexpr int kRawSectorPartCount = 7;

constexpr uint32_t RawPartBit(TRawwriteDataTypeFlag part) { return uint32_t{1} << part; }

// Bytes of each part by track format (ECMA-130 14.4 to 14.6 for the main channel, 2352 bytes
// in every row; 16 bytes of formatted Q and 96 of raw sub-channel). A part of size 0 does not
// exist in that format. Mode 1 EDC/ECC is EDC, the zero intermediate field, P and Q; Form 1
// has no intermediate field; Form 2 carries the EDC alone.
inline constexpr std::array<std::array<uint64_t, kRawSectorPartCount>, 5> SectorPartSizes = {{
    {0, 0, 2352, 0, 16, 96, 96},     // rtfAudio
    {16, 0, 2048, 288, 16, 96, 96},  // rtfMode1
    {16, 0, 2336, 0, 16, 96, 96},    // rtfMode2Formless
    {16, 8, 2048, 280, 16, 96, 96},  // rtfMode2Form1
    {16, 8, 2324, 4, 16, 96, 96},    // rtfMode2Form2
}};

// A sector in a layout is the parts of the mask laid end to end in bit order, without gaps.
struct RawSectorLayout {
  TRawwriteTrackFormat trackFormat = rtfAudio;
  uint32_t parts = 0;

  // The bytes of the parts in `parts`. A track format outside the table is a caller error:
  // KException VX_BAD_PARAMETER.
  static uint64_t GetSize(TRawwriteTrackFormat trackFormat, uint32_t parts);

  // Builds `target` in this layout from `source`, which holds `sourceParts` in this layout's
  // track format. A target part comes from the source unless the source lacks it or
  // `ignoreParts` names it; then it is zero, except the subheader of a Form 1 target, which
  // gets submode 0x80 in both copies. Buffers smaller than their layouts: KException
  // VX_BAD_PARAMETER.
  void ConvertSector(uint32_t sourceParts, uint32_t ignoreParts, std::span<const uint8_t> source,
                     std::span<uint8_t> target) const;
};
