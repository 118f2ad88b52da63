#pragma once
// Sense data of a drive's last command and the engine result code it stands for.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/wide_string.h"

namespace DrvLib {

// Fixed-format sense data (SPC-4 4.5.3) as a device keeps it for its last command. Devices
// that report descriptor-format sense store it converted to this form.
inline constexpr size_t kSenseDataSize = 33;
using SenseData = std::array<uint8_t, kSenseDataSize>;

// Sense key, additional sense code and its qualifier: bytes 2, 12 and 13 of fixed-format
// sense data. Byte 2 is kept whole, so the filemark, end-of-medium and length bits stay in
// `key`.
struct SenseCode {
  uint8_t key = 0;
  uint8_t asc = 0;
  uint8_t ascq = 0;

  static SenseCode FromSense(const SenseData& sense) { return {sense[2], sense[12], sense[13]}; }
  // "%02X/%02X/%02X" of key, ASC and ASCQ, as device failure lines show it.
  KWideString ToText() const;

  friend bool operator==(const SenseCode&, const SenseCode&) = default;
};

// Fixed-format sense data for a condition that a device reports itself (image recorders, the
// multi-recorder device, a command that never reached the drive).
SenseData MakeFixedSense(uint8_t key, uint8_t asc, uint8_t ascq);
// Sense data as a transport returned it, in fixed form: fixed-format data (SPC-4 4.5.3) as it
// stands, descriptor-format data (4.5.2) brought to it; nothing gives zeros.
SenseData ToFixedSense(std::span<const uint8_t> sense);
// The sense of a command that never completed (0Bh/08h/00h, 01h for a time-out), so that it can
// never pass for a good command or for sense 00/00.
SenseData TransportFailureSense(bool timedOut);

// Sense keys and additional sense codes the engine decides on itself.
namespace Sense {
inline constexpr uint8_t kKeyNotReady = 0x02;
inline constexpr uint8_t kKeyIllegalRequest = 0x05;
inline constexpr uint8_t kKeyAbortedCommand = 0x0B;
inline constexpr uint8_t kAscNotReady = 0x04;       // LOGICAL UNIT NOT READY
inline constexpr uint8_t kAscCommunication = 0x08;  // LOGICAL UNIT COMMUNICATION ...
inline constexpr uint8_t kAscqCommunicationFailure = 0x00;
inline constexpr uint8_t kAscqCommunicationTimeout = 0x01;
// ASC FFh is no SCSI code: the engine's own devices report their own conditions with it.
inline constexpr uint8_t kAscEngine = 0xFF;
inline constexpr uint8_t kAscqDiscsDiffer = 0x01;  // the discs of a multi-recorder job
inline constexpr uint8_t kAscqInvalidWriteSpeed = 0x02;
}  // namespace Sense

// The engine result code for sense data. Only ASC and ASCQ decide; the key is not looked at.
// A pair that is not in the table gives VX_GENERAL_ERROR.
int32_t SenseToResultCode(const SenseCode& sense);

}  // namespace DrvLib
