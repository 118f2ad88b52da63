/*
 * Turns moments into the two ISO 9660 date forms, both in local time, and packed dates back into
 * moments. A moment with no local time, or outside the form's years, yields that form's "not
 * specified" value rather than an error. Recording keeps results in the object, so it changes
 * state; Volume converts afresh on each call.
 */
#include "iso_dates.h"

#include <cstdio>
#include <span>

#include "core/time_convert.h"
#include "platform/clock.h"

namespace FileSys::ISOLib {
namespace {

// ECMA-119 9.1.5 and 8.4.26.1: the offset in 15-minute steps.
uint8_t OffsetSteps(int utcOffsetMinutes) {
  // Division drops the remainder toward zero, so 330 minutes give 22 steps and -210 give -14,
  // stored as the byte 0xF2.
  int steps = utcOffsetMinutes / 15;
  if (steps < -48) steps = -48;
  if (steps > 52) steps = 52;
  return static_cast<uint8_t>(static_cast<int8_t>(steps));
}

}  // namespace

RecordingDate DateConverter::Recording(int64_t unixSeconds) {
  // The unsigned cast keeps the index in range before 1970: -1 lands in slot 63. Moments 64
  // seconds apart share a slot, hence the comparison of the full seconds.
  Converted& slot = kept_[static_cast<uint64_t>(unixSeconds) % kKept];
  if (slot.valid && slot.seconds == unixSeconds) return slot.date;
  RecordingDate date{};
  const auto local = platform::TryToLocalTime(unixSeconds);
  if (local && local->year >= 1900 && local->year <= 1900 + 255) {
    date = {static_cast<uint8_t>(local->year - 1900), static_cast<uint8_t>(local->month),
            static_cast<uint8_t>(local->day),         static_cast<uint8_t>(local->hour),
            static_cast<uint8_t>(local->minute),      static_cast<uint8_t>(local->second),
            OffsetSteps(local->utcOffsetMinutes)};
  }
  // A failed conversion is kept too, as the all-zero date.
  slot = {unixSeconds, date, true};
  return date;
}

VolumeDate DateConverter::Volume(int64_t unixSeconds) {
  const auto local = platform::TryToLocalTime(unixSeconds);
  if (!local || local->year < 1 || local->year > 9999) return UnspecifiedVolume();
  VolumeDate date{};
  char digits[17];
  // Fourteen digits, "00" for the hundredths and the terminator fill the 17 bytes exactly; the
  // year limit keeps the year to four digits.
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d00", local->year, local->month,
                local->day, local->hour, local->minute, local->second);
  for (size_t i = 0; i < 16; ++i) date[i] = static_cast<uint8_t>(digits[i]);
  date[16] = OffsetSteps(local->utcOffsetMinutes);
  return date;
}

VolumeDate DateConverter::UnspecifiedVolume() {
  VolumeDate date{};
  for (size_t i = 0; i < 16; ++i) date[i] = '0';
  return date;
}

std::optional<int64_t> PackedDateToMoment(const TPackedDateTime& date) {
  if (date.Month < 1 || date.Month > 12 || date.Day < 1 || date.Day > 31) return std::nullopt;
  const uint8_t fields[6] = {date.Year, date.Month, date.Day, date.Hour, date.Minute, date.Second};
  const int64_t moment = PackedDateToTime(std::span<const uint8_t, 6>(fields));
  if (moment == -1) return std::nullopt;
  return moment;
}

}  // namespace FileSys::ISOLib
