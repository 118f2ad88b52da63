#pragma once
// Conversions of broken-down dates to seconds since 1970 UTC.
#include <cstdint>
#include <ctime>
#include <span>

// Six bytes: year - 1900, month (1 to 12), day, hour, minute, second, read as local time;
// whether daylight saving applies is decided by the time zone rules. -1 when the date cannot
// be represented.
int64_t PackedDateToTime(std::span<const uint8_t, 6> date);

// The broken-down time read as UTC. Fields out of their range carry into the next larger one
// (month 13 is January of the next year), as the C library's conversions do.
int64_t MakeUTCTime(const std::tm& time);
