#pragma once
// Dates of file-system time stamps as seconds since 1970.
#include <cstdint>

namespace DrvLib {

// Month 1-12. As UTC when `utc` is set (the daylight flag is then ignored), else as local time
// with daylight saving in force when `daylight` is set. -1 when the date cannot be converted.
int64_t MakeTime(int year, int month, int day, int hour, int minute, int second, bool daylight,
                 bool utc);

}  // namespace DrvLib
