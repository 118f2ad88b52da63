/*
 * Checks two conversions to seconds since 1970: one takes a calendar date as UTC, the other takes
 * six packed bytes as local time. The second depends on the time zone of the whole process, so its
 * fixture switches the zone and puts it back afterwards.
 */
#include "core/time_convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Fills in the fields without normalizing them, so month 13 or day 0 reaches the function under
// test unchanged.
std::tm Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(MakeUTCTime, CalendarAndCarries) {
  struct Case {
    std::tm date;
    int64_t seconds;
  } cases[] = {
      {Date(1970, 1, 1), 0},
      {Date(2000, 2, 29, 12, 0, 0), 951825600},
      {Date(2038, 1, 19, 3, 14, 8), 2147483648},
      {Date(1969, 12, 31, 23, 59, 59), -1},
      {Date(1900, 3, 1), -2203891200},
      {Date(2023, 13, 1), 1704067200},  // month 13: January 2024
      {Date(2024, 1, 0), 1703980800},   // day 0: 31 December 2023
  };
  for (const auto& c : cases) EXPECT_EQ(MakeUTCTime(c.date), c.seconds) << c.date.tm_year;
}

// Switches the process's time zone for one test.
class TimeZone : public ::testing::Test {
 protected:
  void Use(const char* zone) {
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  void SetUp() override {
    // The value is copied because a later setenv may invalidate the pointer. The flag tells an
    // unset TZ from an empty one.
    if (const char* tz = std::getenv("TZ")) saved_ = tz, hadZone_ = true;
  }
  void TearDown() override {
    if (hadZone_) {
      ::setenv("TZ", saved_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  std::string saved_;
  bool hadZone_ = false;
};

TEST_F(TimeZone, PackedDatesAreLocalWithDaylightSaving) {
  // In this notation "-1" means one hour ahead of UTC. Summer time runs from the last Sunday in
  // March to the last in October.
  Use("CET-1CEST,M3.5.0,M10.5.0/3");
  const uint8_t winter[6] = {120, 1, 15, 12, 0, 0};  // 2020-01-15 12:00, UTC+1
  const uint8_t summer[6] = {120, 7, 15, 12, 0, 0};  // 2020-07-15 12:00, UTC+2
  // The first byte counts years from 1900, so 120 is 2020, while the month counts from 1. Noon at
  // UTC+1 is 11:00 UTC.
  EXPECT_EQ(PackedDateToTime(winter), MakeUTCTime(Date(2020, 1, 15, 11)));
  EXPECT_EQ(PackedDateToTime(summer), MakeUTCTime(Date(2020, 7, 15, 10)));
  Use("UTC0");
  const uint8_t epoch[6] = {70, 1, 1, 0, 0, 0};
  EXPECT_EQ(PackedDateToTime(epoch), 0);
}

}  // namespace
