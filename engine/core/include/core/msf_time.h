#pragma once
// CD addresses as minute, second and frame (ECMA-130 14.2): 75 frames a second, 60 seconds a
// minute, minutes 0 to 99. As a frame number, minutes 90 to 99 are the lead-in region before
// the start of the disc: 90:00:00 is -45150 and 99:59:74 is -151.
//
// The first user-data sector is at 00:02:00: a logical sector number becomes an address with
// the offset 150, a length with the offset 0.
#include <compare>
#include <cstdint>

#include "core/wide_string.h"

struct MSFTime {
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t frame = 0;

  constexpr MSFTime() = default;
  constexpr MSFTime(uint8_t m, uint8_t s, uint8_t f) : minute(m), second(s), frame(f) {}
  // The address of frame number frames + offset. When that lies before the disc, `frames`
  // is a lead-in number: MSFTime(-11625, 0) and MSFTime(-11625, 150) are both 97:27:00.
  MSFTime(int32_t frames, int32_t offset);

  int32_t ToFrames() const;
  bool IsZero() const { return minute == 0 && second == 0 && frame == 0; }
  bool IsNonZero() const { return !IsZero(); }
  // Each field in two-digit BCD (tens in the high nibble), as CD headers and sub-channel Q
  // hold them.
  void ToBCD();

  // The next and previous frame; 99:59:74 and 00:00:00 follow each other.
  MSFTime& operator++();
  MSFTime& operator--();
  // Fields added with carries at 75 frames and 60 seconds; the minute byte wraps.
  MSFTime& operator+=(MSFTime other);
  friend MSFTime operator+(MSFTime a, MSFTime b) { return a += b; }
  // The distance between two addresses, the lead-in sorting before 00:00:00; a negative
  // distance comes out as a lead-in address.
  friend MSFTime operator-(MSFTime a, MSFTime b);

  // Minute, then second, then frame.
  friend auto operator<=>(const MSFTime&, const MSFTime&) = default;
};

int32_t MSFToFrames(uint8_t minute, uint8_t second, uint8_t frame);
// "MM:SS:FF" of a frame count, without offset.
KWideString FramesToMSFString(int32_t frames);
