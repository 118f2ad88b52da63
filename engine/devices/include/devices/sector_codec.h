#pragma once
// The parts of a 2352-byte CD-ROM sector that a raw write must build itself (ECMA-130 14 and
// Annex A, B): sync and header, the error detection code (EDC), the P and Q parity of the
// Reed-Solomon product code (RSPC) and the scrambler. Everything works in place on the
// caller's sector, keeps no state and allocates nothing, so any thread may call it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/msf_time.h"

namespace SectorCodec {

inline constexpr size_t kSectorSize = 2352;
using Sector = std::span<uint8_t, kSectorSize>;

// Byte positions in a full sector (ECMA-130 14.4 to 14.6).
inline constexpr size_t kHeaderOffset = 12;     // address (3 bytes, BCD) and mode
inline constexpr size_t kSubheaderOffset = 16;  // Mode 2: two copies of 4 bytes
inline constexpr size_t kMode1EdcOffset = 2064;
inline constexpr size_t kMode1IntermediateOffset = 2068;
inline constexpr size_t kForm1EdcOffset = 2072;
inline constexpr size_t kForm2EdcOffset = 2348;
inline constexpr size_t kPParityOffset = 2076;
inline constexpr size_t kPParitySize = 172;
inline constexpr size_t kQParityOffset = 2248;
inline constexpr size_t kQParitySize = 104;

// The EDC (ECMA-130 14.3) over bytes[first] to bytes[last] inclusive, least significant bit
// of each byte first, start value 0. 0 when `last` is below `first`. A range outside `bytes`
// is a caller error: KException VX_BAD_PARAMETER.
uint32_t ComputeEDC(std::span<const uint8_t> bytes, int64_t first, int64_t last);

// The 172 P-parity bytes (2076-2247) over bytes 12-2075 as they stand.
void ComputePParity(Sector sector);
// The 104 Q-parity bytes (2248-2351) over bytes 12-2247, the P parity included.
void ComputeQParity(Sector sector);

// XORs bytes 12-2351 with the scrambler sequence (ECMA-130 Annex B); a second call undoes it.
void Scramble(Sector sector);

// The encoders of each sector form. "Header" is the sync pattern, the BCD address and the
// mode byte; each may be left as the caller filled it.
void EncodeMode1Sector(Sector sector, MSFTime address, bool writeHeader, bool writeEdcEcc);
// Form 1 parity is computed over a zero header (ECMA-130 14.5.2); without `writeHeader` the
// caller's first 16 bytes are kept exactly.
void EncodeMode2Form1Sector(Sector sector, MSFTime address, bool writeHeader, bool writeEdcEcc);
void EncodeMode2Form2Sector(Sector sector, MSFTime address, bool writeHeader, bool writeEdc);
// The formless Mode 2 sector has no EDC: this writes the header or nothing.
void EncodeMode2Header(Sector sector, MSFTime address, bool writeHeader);

}  // namespace SectorCodec
