#pragma once
// The engine log as the device layer writes to it: one line of text at a level. The engine
// hands its log in; tests hand in a recorder.
#include <cstdint>
#include <string_view>

namespace DrvLib {

class DeviceLog {
 public:
  virtual ~DeviceLog() = default;
  // `text` is written as it stands, never as a format.
  virtual void Line(int32_t level, std::u16string_view text) = 0;
};

}  // namespace DrvLib
