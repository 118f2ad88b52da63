#include "core/msf_time.h"

#include "core/format.h"

namespace {

constexpr int32_t kFramesPerSecond = 75;
constexpr int32_t kSecondsPerMinute = 60;
constexpr int32_t kFramesPerMinute = kFramesPerSecond * kSecondsPerMinute;
constexpr uint8_t kLeadInMinute = 90;
constexpr uint8_t kLastMinute = 99;
// 100 minutes of frames plus the 150 frames before 00:02:00: minute 90 and up count from
// -450150 so that 99:59:74 is -151.
constexpr int32_t kLeadInShift = 450150;

uint32_t RawFrames(MSFTime t) {
  return uint32_t{t.minute} * kFramesPerMinute + uint32_t{t.second} * kFramesPerSecond + t.frame;
}

uint8_t ToBCDByte(uint8_t v) { return static_cast<uint8_t>((v / 10) * 16 + v % 10); }

}  // namespace

MSFTime::MSFTime(int32_t frames, int32_t offset) {
  // A number below the start of the disc is a lead-in address; there, as in the MMC mapping
  // of logical block addresses, the frame number itself counts from -450150.
  int64_t n = int64_t{frames} + offset;
  if (n < 0) n = int64_t{frames} + kLeadInShift;
  const auto u = static_cast<uint32_t>(n);
  minute = static_cast<uint8_t>(u / kFramesPerMinute);
  second = static_cast<uint8_t>((u / kFramesPerSecond) % kSecondsPerMinute);
  frame = static_cast<uint8_t>(u % kFramesPerSecond);
}

int32_t MSFTime::ToFrames() const { return MSFToFrames(minute, second, frame); }

int32_t MSFToFrames(uint8_t minute, uint8_t second, uint8_t frame) {
  const auto frames = static_cast<int32_t>(RawFrames(MSFTime(minute, second, frame)));
  return minute >= kLeadInMinute ? frames - kLeadInShift : frames;
}

void MSFTime::ToBCD() {
  minute = ToBCDByte(minute);
  second = ToBCDByte(second);
  frame = ToBCDByte(frame);
}

MSFTime& MSFTime::operator++() {
  if (++frame < kFramesPerSecond) return *this;
  frame = 0;
  if (++second < kSecondsPerMinute) return *this;
  second = 0;
  minute = minute >= kLastMinute ? 0 : static_cast<uint8_t>(minute + 1);
  return *this;
}

MSFTime& MSFTime::operator--() {
  if (frame-- > 0) return *this;
  frame = kFramesPerSecond - 1;
  if (second-- > 0) return *this;
  second = kSecondsPerMinute - 1;
  minute = minute == 0 ? kLastMinute : static_cast<uint8_t>(minute - 1);
  return *this;
}

MSFTime& MSFTime::operator+=(MSFTime other) {
  unsigned f = unsigned{frame} + other.frame;
  unsigned s = unsigned{second} + other.second + f / kFramesPerSecond;
  frame = static_cast<uint8_t>(f % kFramesPerSecond);
  second = static_cast<uint8_t>(s % kSecondsPerMinute);
  minute = static_cast<uint8_t>(minute + other.minute + s / kSecondsPerMinute);
  return *this;
}

MSFTime operator-(MSFTime a, MSFTime b) {
  const auto ordered = [](MSFTime t) {
    return t.minute < kLeadInMinute ? RawFrames(t) + kLeadInShift : RawFrames(t);
  };
  return MSFTime(static_cast<int32_t>(ordered(a) - ordered(b)), 0);
}

KWideString FramesToMSFString(int32_t frames) {
  const auto n = static_cast<uint32_t>(frames);
  return core::Format(u"%2.2d:%2.2d:%2.2d", static_cast<uint8_t>(n / kFramesPerMinute),
                      (n / kFramesPerSecond) % kSecondsPerMinute, n % kFramesPerSecond);
}
