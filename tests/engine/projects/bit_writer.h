#pragma once
// Bits written most significant first, as MPEG headers hold them.
#include <cstdint>
#include <utility>
#include <vector>

namespace projecttest {

class Bits {
 public:
  Bits& Put(uint64_t value, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc_ = static_cast<uint8_t>(acc_ << 1 | ((value >> i) & 1));
      if (++count_ == 8) {
        bytes_.push_back(acc_);
        acc_ = 0;
        count_ = 0;
      }
    }
    return *this;
  }
  Bits& Code(uint32_t code) { return Put(code, 32); }
  // The bytes so far, the last one filled up with zero bits.
  std::vector<uint8_t> Take() {
    while (count_ != 0) Put(0, 1);
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
  uint8_t acc_ = 0;
  int count_ = 0;
};

}  // namespace projecttest
