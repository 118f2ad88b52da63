#pragma once
// How long a WRITE that a recorder refuses is tried again. One rule serves the burn loop and
// every recorder of a set written at once: a recorder that answers BUSY, or not ready (a long
// write in progress) or with no additional sense, is waited for in short steps; anything else
// is a write error, tried again at once. Both kinds share one count of tries per packet.
#include <chrono>

#include "devices/mm_device.h"

namespace DrvLib {

class WriteRetries {
 public:
  static constexpr int kWriteErrors = 100;
  static constexpr int kBusy = 10000;
  // The wait after a busy answer, on the engine's clock: 10000 of them make 100 seconds.
  static constexpr std::chrono::milliseconds kBusyWait{10};

  enum class Refusal { kWriteError, kBusy };
  // What the device's last, refused write was.
  static Refusal Classify(const MMDevice& device);

  // Counts one more refused try; false once the limit of this refusal's kind is reached.
  bool Another(Refusal refusal) {
    return ++tries_ < (refusal == Refusal::kBusy ? kBusy : kWriteErrors);
  }

 private:
  int tries_ = 0;
};

}  // namespace DrvLib
