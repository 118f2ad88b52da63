#pragma once
// What is in a drive: the kind of medium, its state, its sizes, its sessions and tracks, and
// what the blank tells of itself. Asked through the device's own commands only, so the same
// answer comes from a drive, a view of one, several recorders driven as one, or an image
// recorder.
#include <cstdint>

#include "core/wide_string.h"
#include "devices/mm_device.h"
#include "vxdata.h"

namespace DrvLib {

struct MediumInfo {
  uint8_t type = 0;  // MediumType::Code
  int16_t extendedType = VX_EXTENDED_UNKNOWN;
  uint8_t status = VX_MEDIUM_STATUS_EMPTY;
  // Blocks. A size of kNoFixedCapacity is a recorder that takes whatever it is given.
  uint32_t size = 0;
  uint32_t usedSize = 0;
  uint32_t freeSize = 0;
  uint32_t blockSize = 2048;
  int32_t firstSession = 0;
  int32_t lastSession = 0;
  int32_t firstTrack = 0;
  int32_t lastTrack = 0;
  uint8_t lastSessionState = VX_SESSION_STATUS_EMPTY;
  KWideString catalogueNumber;   // the 13-digit UPC/EAN; empty when the disc has none
  KWideString manufacturer;      // who made the blank, as the blank tells it
  float recordingSpeed = -1.0f;  // a speed factor; -1 unknown
};

// Waits a little for the unit to become ready (VX_NO_MEDIUM when it does not), then fills
// `info`. VX_OK, or the failure of a command after which the disc could not be asked about.
int32_t GetMediumInformation(MMDevice& device, MediumInfo& info);

// The blocks that a copy of the disc reads: with `fullCapacity` all that READ CAPACITY tells;
// else what is recorded (GetMediumInformation's used size), which on a disc written in place,
// one track over all that was formatted, is its file system's volume, and all of the disc where
// no volume is found. Throws KException with the failure when the disc cannot be asked.
uint32_t GetRecordedBlocks(MMDevice& device, bool fullCapacity);

// The record callers get: sizes in bytes, the medium's name and the texts cut to their fields
// and NUL-filled.
void ToMediumInfoData(const MediumInfo& info, TMediumInfoData& data);

}  // namespace DrvLib
