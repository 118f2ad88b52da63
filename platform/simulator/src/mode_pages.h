#pragma once
// The mode pages the drive keeps (MMC-5 7.3, 7.5): their bytes are the state, read through
// named accessors.
#include <cstdint>
#include <string>

#include "bytes.h"
#include "medium.h"
#include "sense.h"

namespace platform::simulator {

namespace write_type {
inline constexpr uint8_t kIncremental = 0, kTrackAtOnce = 1, kSessionAtOnce = 2, kRaw = 3;
}
namespace block_type {
// MMC-5 Table 649: data block types.
inline constexpr uint8_t kRaw2352 = 0, kRawPq = 1, kRawPwPacked = 2, kRawPw = 3, kMode1 = 8,
                         kMode2 = 9, kMode2Form1 = 10, kMode2Form1Subheader = 11, kMode2Form2 = 12,
                         kMode2Mixed = 13;
}  // namespace block_type
namespace multi_session {
inline constexpr uint8_t kNone = 0, kNoneB0 = 1, kNext = 3;
}

// MMC-5 7.5.4: Write Parameters mode page (05h).
struct WriteParametersPage {
  uint8_t pageCode = 0x05;
  uint8_t pageLength = 0x32;
  uint8_t flags = write_type::kTrackAtOnce;  // BUFE, LS_V, Test Write, Write Type
  uint8_t session = 0x04;                    // Multi-session, FP, Copy, Track Mode
  uint8_t dataBlockType = block_type::kMode1;
  uint8_t linkSize = 0;
  uint8_t reserved6 = 0;
  uint8_t applicationCode = 0;
  uint8_t sessionFormat = 0;
  uint8_t reserved9 = 0;
  Be32 packetSize{};
  Be16 audioPause{{0, 150}};
  uint8_t mcn[16]{};
  uint8_t isrc[16]{};
  uint8_t subheader[4]{};

  uint8_t WriteType() const { return flags & 0x0F; }
  bool TestWrite() const { return flags & 0x10; }
  uint8_t MultiSession() const { return session >> 6; }
  uint8_t TrackMode() const { return session & 0x0F; }
  uint8_t DataBlockType() const { return dataBlockType & 0x0F; }
  bool McnValid() const { return mcn[0] & 0x80; }
  std::string Mcn() const { return std::string(reinterpret_cast<const char*>(mcn + 1), 13); }
  bool IsrcValid() const { return isrc[0] & 0x80; }
  std::string Isrc() const { return std::string(reinterpret_cast<const char*>(isrc + 1), 12); }
};
static_assert(sizeof(WriteParametersPage) == 52);

// MMC-5 7.3: Read/Write Error Recovery mode page (01h).
struct ErrorRecoveryPage {
  uint8_t pageCode = 0x01;
  uint8_t pageLength = 0x0A;
  uint8_t flags = 0;
  uint8_t readRetryCount = 1;
  uint8_t reserved4[4]{};
  uint8_t writeRetryCount = 1;
  uint8_t reserved9 = 0;
  Be16 recoveryTimeLimit{};
};
static_assert(sizeof(ErrorRecoveryPage) == 12);

// The bytes one block of a WRITE carries for a data block type; 0 when the type is unknown.
size_t BlockBytes(uint8_t dataBlockType);
// The write type the drive starts with for a medium.
uint8_t DefaultWriteType(MediumType type);
// Checks a write parameters page against the medium in the drive (MODE SELECT).
Outcome CheckWriteParameters(const WriteParametersPage& page, MediumType medium);

}  // namespace platform::simulator
