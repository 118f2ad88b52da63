#pragma once
// Sense data the drive returns with CHECK CONDITION (SPC-3 4.5.3, fixed format) and the named
// conditions of MMC-5 Annex F that it reports.
#include <array>
#include <cstdint>
#include <optional>

#include "bytes.h"

namespace platform::simulator {

struct Sense {
  uint8_t key = 0, asc = 0, ascq = 0;
  std::optional<int64_t> information;  // the failing address, where there is one
  std::optional<uint16_t> progress;    // 0..65535 of an operation in progress
  bool deferred = false;               // the error of an earlier immediate command
};

// A command either succeeds (no sense) or fails with one.
using Outcome = std::optional<Sense>;

constexpr Sense MakeSense(uint8_t key, uint8_t asc, uint8_t ascq) {
  return Sense{key, asc, ascq, {}, {}, false};
}

namespace sense {
inline constexpr uint8_t kNoSense = 0, kNotReady = 2, kMediumError = 3, kIllegalRequest = 5,
                         kUnitAttention = 6, kDataProtect = 7, kMiscompare = 0x0E;

inline constexpr Sense kNone = MakeSense(0, 0, 0);
inline constexpr Sense kInProgress = MakeSense(kNotReady, 0x04, 0x07);
inline constexpr Sense kFormatInProgress = MakeSense(kNotReady, 0x04, 0x04);
inline constexpr Sense kNoMedium = MakeSense(kNotReady, 0x3A, 0x00);
inline constexpr Sense kNoMediumTrayClosed = MakeSense(kNotReady, 0x3A, 0x01);
inline constexpr Sense kNoMediumTrayOpen = MakeSense(kNotReady, 0x3A, 0x02);
inline constexpr Sense kUnreadable = MakeSense(kMediumError, 0x11, 0x00);
inline constexpr Sense kWriteError = MakeSense(kMediumError, 0x0C, 0x00);
inline constexpr Sense kSessionFixationError = MakeSense(kMediumError, 0x72, 0x00);
inline constexpr Sense kEraseFailure = MakeSense(kMediumError, 0x51, 0x00);
inline constexpr Sense kInvalidOpcode = MakeSense(kIllegalRequest, 0x20, 0x00);
inline constexpr Sense kLbaOutOfRange = MakeSense(kIllegalRequest, 0x21, 0x00);
inline constexpr Sense kInvalidWriteAddress = MakeSense(kIllegalRequest, 0x21, 0x02);
inline constexpr Sense kInvalidFieldInCdb = MakeSense(kIllegalRequest, 0x24, 0x00);
inline constexpr Sense kParameterLengthError = MakeSense(kIllegalRequest, 0x1A, 0x00);
inline constexpr Sense kInvalidFieldInParameters = MakeSense(kIllegalRequest, 0x26, 0x00);
inline constexpr Sense kSequenceError = MakeSense(kIllegalRequest, 0x2C, 0x00);
inline constexpr Sense kCannotReadIncompatible = MakeSense(kIllegalRequest, 0x30, 0x02);
inline constexpr Sense kCannotWriteIncompatible = MakeSense(kIllegalRequest, 0x30, 0x05);
inline constexpr Sense kCannotFormatIncompatible = MakeSense(kIllegalRequest, 0x30, 0x06);
inline constexpr Sense kNotFormatted = MakeSense(kIllegalRequest, 0x30, 0x10);
inline constexpr Sense kIncompatibleMedium = MakeSense(kIllegalRequest, 0x30, 0x00);
inline constexpr Sense kNoSpare = MakeSense(kMediumError, 0x32, 0x00);
inline constexpr Sense kSavingNotSupported = MakeSense(kIllegalRequest, 0x39, 0x00);
inline constexpr Sense kRemovalPrevented = MakeSense(kIllegalRequest, 0x53, 0x02);
inline constexpr Sense kEndOfUserArea = MakeSense(kIllegalRequest, 0x63, 0x00);
inline constexpr Sense kIllegalModeForTrack = MakeSense(kIllegalRequest, 0x64, 0x00);
inline constexpr Sense kIncompleteTrackInSession = MakeSense(kIllegalRequest, 0x72, 0x03);
inline constexpr Sense kNoMoreReservations = MakeSense(kIllegalRequest, 0x72, 0x05);
inline constexpr Sense kMediumChanged = MakeSense(kUnitAttention, 0x28, 0x00);
inline constexpr Sense kMiscompareDuringVerify = MakeSense(kMiscompare, 0x1D, 0x00);
}  // namespace sense

inline Sense At(Sense s, int64_t address) {
  s.information = address;
  return s;
}

// SPC-3 4.5.3: fixed-format sense data.
struct FixedSense {
  uint8_t responseCode;  // 70h current, 71h deferred; bit 7: the information field is valid
  uint8_t obsolete;
  uint8_t key;
  Be32 information;
  uint8_t additionalLength;
  Be32 commandSpecific;
  uint8_t asc;
  uint8_t ascq;
  uint8_t fieldReplaceableUnit;
  uint8_t senseKeySpecific[3];  // bit 7 of the first byte: valid; progress in the other two
};
static_assert(sizeof(FixedSense) == 18);

FixedSense Encode(const Sense& s);

}  // namespace platform::simulator
