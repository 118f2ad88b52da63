#pragma once
// The READ DISC INFORMATION and READ TRACK INFORMATION answers, as drives send them. Their
// multi-byte fields carry big-endian order in their types, so reading a field gives the host
// value and nothing is swapped in place.
#include <array>
#include <cstdint>

#include "core/byte_order.h"

namespace DrvLib {

// MMC-6 6.22.3.1: standard disc information, followed by the OPC table entries that fit.
struct DiscStatusBlock {
  Be16 dataLength;           // 0-1
  uint8_t status;            // 2: disc status bits 0-1, last session bits 2-3, erasable bit 4
  uint8_t firstTrackOnDisc;  // 3
  uint8_t sessionsLow;       // 4
  uint8_t firstTrackLastSessionLow;    // 5
  uint8_t lastTrackLastSessionLow;     // 6
  uint8_t validity;                    // 7: DID_V, DBC_V, URU, DAC_V, BG format status
  uint8_t discType;                    // 8
  uint8_t sessionsHigh;                // 9
  uint8_t firstTrackLastSessionHigh;   // 10
  uint8_t lastTrackLastSessionHigh;    // 11
  Be32 discIdentification;             // 12-15
  Be32 lastSessionLeadInStart;         // 16-19: 0, minute, second, frame on CD
  Be32 lastPossibleLeadOutStart;       // 20-23
  std::array<uint8_t, 8> discBarCode;  // 24-31
  uint8_t discApplicationCode;         // 32
  uint8_t opcTableCount;               // 33
  std::array<uint8_t, 22> opcTable;    // 34-55

  uint8_t DiscStatus() const { return status & 0x03; }  // 0 empty, 1 incomplete, 2 complete
  uint8_t LastSessionState() const { return (status >> 2) & 0x03; }  // 0 empty ... 3 complete
  bool Erasable() const { return (status & 0x10) != 0; }

  uint16_t Sessions() const { return static_cast<uint16_t>(sessionsHigh << 8 | sessionsLow); }
  uint16_t FirstTrackInLastSession() const {
    return static_cast<uint16_t>(firstTrackLastSessionHigh << 8 | firstTrackLastSessionLow);
  }
  uint16_t LastTrackInLastSession() const {
    return static_cast<uint16_t>(lastTrackLastSessionHigh << 8 | lastTrackLastSessionLow);
  }
  void SetSessions(uint16_t n) { Split(n, sessionsLow, sessionsHigh); }
  void SetFirstTrackInLastSession(uint16_t n) {
    Split(n, firstTrackLastSessionLow, firstTrackLastSessionHigh);
  }
  void SetLastTrackInLastSession(uint16_t n) {
    Split(n, lastTrackLastSessionLow, lastTrackLastSessionHigh);
  }

  static void Split(uint16_t n, uint8_t& low, uint8_t& high) {
    low = static_cast<uint8_t>(n);
    high = static_cast<uint8_t>(n >> 8);
  }
};
static_assert(sizeof(DiscStatusBlock) == 56);

// The sessions of a disc: the count of the answer, less the empty session that an open disc
// reports last.
inline uint16_t SessionCountOf(const DiscStatusBlock& block) {
  const uint16_t count = block.Sessions();
  return (block.LastSessionState() == 0 && count != 0) ? static_cast<uint16_t>(count - 1) : count;
}

// MMC-6 6.27.3: track information, up to and including the high bytes of track and session.
struct TrackInformation {
  Be16 dataLength;     // 0-1
  uint8_t trackLow;    // 2
  uint8_t sessionLow;  // 3
  uint8_t reserved4;
  uint8_t trackMode;         // 5: control nibble bits 0-3 (bit 2 data), copy bit 4, damage bit 5
  uint8_t dataMode;          // 6: data mode bits 0-3, FP bit 4, packet bit 5, blank bit 6, RT bit 7
  uint8_t validity;          // 7: NWA_V bit 0, LRA_V bit 1
  Be32 trackStart;           // 8-11
  Be32 nextWritableAddress;  // 12-15
  Be32 freeBlocks;           // 16-19
  Be32 fixedPacketSize;      // 20-23
  Be32 trackSize;            // 24-27
  Be32 lastRecordedAddress;  // 28-31
  uint8_t trackHigh;         // 32
  uint8_t sessionHigh;       // 33
  std::array<uint8_t, 4> reserved34;

  bool IsData() const { return (trackMode & 0x04) != 0; }
  bool NextWritableAddressValid() const { return (validity & 0x01) != 0; }
  bool LastRecordedAddressValid() const { return (validity & 0x02) != 0; }
  uint16_t Track() const { return static_cast<uint16_t>(trackHigh << 8 | trackLow); }
  uint16_t Session() const { return static_cast<uint16_t>(sessionHigh << 8 | sessionLow); }
  void SetTrack(uint16_t n) { DiscStatusBlock::Split(n, trackLow, trackHigh); }
  void SetSession(uint16_t n) { DiscStatusBlock::Split(n, sessionLow, sessionHigh); }
};
static_assert(sizeof(TrackInformation) == 38);

}  // namespace DrvLib
