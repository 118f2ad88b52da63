#pragma once
// One fuzz input that stands for several (an image and its companion files, a conversation's
// replies): the pieces are separated by kPieceMark. Text seeds stay readable, and the mark is in
// the targets' dictionaries so that the fuzzer makes and moves pieces.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fuzz {

inline constexpr std::string_view kPieceMark = "\n@@piece@@\n";

// At most `most` pieces; the last one keeps the rest of the input, marks and all.
inline std::vector<std::span<const uint8_t>> SplitPieces(std::span<const uint8_t> input,
                                                         std::size_t most = 64) {
  std::vector<std::span<const uint8_t>> pieces;
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  std::size_t start = 0;
  while (pieces.size() + 1 < most) {
    const std::size_t mark = text.find(kPieceMark, start);
    if (mark == std::string_view::npos) break;
    pieces.push_back(input.subspan(start, mark - start));
    start = mark + kPieceMark.size();
  }
  pieces.push_back(input.subspan(start));
  return pieces;
}

// Reads small choices off the front of an input: flags, sizes, a mode.
class Choices {
 public:
  explicit Choices(std::span<const uint8_t> input) : rest_(input) {}
  uint8_t Byte() {
    if (rest_.empty()) return 0;
    const uint8_t value = rest_.front();
    rest_ = rest_.subspan(1);
    return value;
  }
  uint32_t Number(int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | Byte();
    return value;
  }
  std::span<const uint8_t> Rest() const { return rest_; }

 private:
  std::span<const uint8_t> rest_;
};

}  // namespace fuzz
