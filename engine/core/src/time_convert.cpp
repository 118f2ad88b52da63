#include "core/time_convert.h"

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = FloorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

int64_t PackedDateToTime(std::span<const uint8_t, 6> date) {
  std::tm t{};
  t.tm_year = date[0];
  t.tm_mon = date[1] - 1;
  t.tm_mday = date[2];
  t.tm_hour = date[3];
  t.tm_min = date[4];
  t.tm_sec = date[5];
  t.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&t));
}

int64_t MakeUTCTime(const std::tm& time) {
  // Months carry into years first; days, hours, minutes and seconds then add up linearly.
  const int64_t months = int64_t{time.tm_mon};
  const int64_t year = int64_t{time.tm_year} + 1900 + FloorDiv(months, 12);
  const int64_t month = months - FloorDiv(months, 12) * 12 + 1;
  const int64_t days = DaysFromCivil(year, month, 1) + time.tm_mday - 1;
  return ((days * 24 + time.tm_hour) * 60 + time.tm_min) * 60 + time.tm_sec;
}
