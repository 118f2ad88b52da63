#pragma once
// Moments as ISO 9660 writes them: the local time of the machine's zone with that zone's
// offset from Greenwich at that moment.
#include <array>
#include <cstdint>
#include <optional>

#include "filesystems/iso/iso9660.h"
#include "vxdata.h"

namespace FileSys::ISOLib {

class DateConverter {
 public:
  // All zero (not specified) for a moment outside the years 1900 to 2155.
  RecordingDate Recording(int64_t unixSeconds);
  // Sixteen "0" digits and offset 0 (not specified) for a moment outside the years 1 to 9999.
  VolumeDate Volume(int64_t unixSeconds);
  static VolumeDate UnspecifiedVolume();

 private:
  // Conversions are costly and a tree's files often share their times. A record asks for
  // several times of a node in turn, so a few recent moments are kept, by their low bits.
  struct Converted {
    int64_t seconds = 0;
    RecordingDate date{};
    bool valid = false;
  };
  static constexpr size_t kKept = 64;
  std::array<Converted, kKept> kept_{};
};

// The moment a packed local date names; nothing for a date that names none (month 0).
std::optional<int64_t> PackedDateToMoment(const TPackedDateTime& date);

}  // namespace FileSys::ISOLib
