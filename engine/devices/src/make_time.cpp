/*
 * Turns calendar fields, in UTC or local time, into a 64-bit time value.
 */
#include "devices/make_time.h"

#include <ctime>

#include "core/time_convert.h"

namespace DrvLib {

int64_t MakeTime(int year, int month, int day, int hour, int minute, int second, bool daylight,
                 bool utc) {
  std::tm t{};
  // The tm structure counts years from 1900 and months from 0.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = (daylight && !utc) ? 1 : 0;
  if (utc) return MakeUTCTime(t);
  return static_cast<int64_t>(std::mktime(&t));
}

}  // namespace DrvLib
