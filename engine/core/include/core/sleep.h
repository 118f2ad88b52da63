#pragma once
// Sleeps through the replaceable clock, so that tests need not wait.
#include <cstdint>

// Sleeps microseconds / 1000 whole milliseconds; below one millisecond it only gives up the
// processor.
void KUSleep(uint64_t microseconds);
