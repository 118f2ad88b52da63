// Blowfish (the key set-up and the block function as their author published them) and the
// CFB-64 mode of encrypted data discs.
#include "filesystems/stored/blowfish.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace Projects {
namespace {

constexpr size_t kSubkeys = 18;
// The 18 subkeys and four boxes of 256 words make 1042 words, taken in this order from the
// fraction of pi.
constexpr size_t kInitialWords = kSubkeys + 4 * 256;
// 18 subkeys of 4 bytes take in 72 key bytes; further ones would have no subkey to go into.
constexpr size_t kLongestKey = 72;
constexpr size_t kStoredBlock = 2048;

// A fixed-point number: word 0 the integer part, then the fraction in 32-bit words, most
// significant first. Enough guard words below the ones that are kept absorb the truncation of
// the thousands of divisions that a series makes.
class FixedPoint {
 public:
  explicit FixedPoint(size_t fractionWords) : words_(fractionWords + 1, 0) {}

  static FixedPoint Reciprocal(uint32_t divisor, size_t fractionWords) {
    FixedPoint x(fractionWords);
    x.words_[0] = 1;
    x.DivideBy(divisor);
    return x;
  }

  // Relies on first_, which only DivideBy moves up to the first non-zero word. After Add, Subtract
  // or MultiplyBy it is back at 0, and this says false whatever the value.
  bool IsZero() const { return first_ >= words_.size(); }

  // Divides in place; the words above `first_` are known to be zero and are skipped.
  void DivideBy(uint32_t divisor) {
    uint64_t remainder = 0;
    size_t i = first_;
    for (; i < words_.size(); ++i) {
      // Long division, one 32-bit digit at a time. The remainder is below the divisor, so the
      // quotient fits a word: for 1/5, word 0 leaves remainder 1 and the next word becomes
      // 0x33333333, again with remainder 1.
      const uint64_t value = (remainder << 32) | words_[i];
      words_[i] = static_cast<uint32_t>(value / divisor);
      remainder = value % divisor;
    }
    while (first_ < words_.size() && words_[first_] == 0) ++first_;
  }

  // this := other / divisor, where other's leading zeros are shared.
  void SetQuotient(const FixedPoint& other, uint32_t divisor) {
    // This object is reused for one term after another, so digits left from the last one must be
    // cleared.
    std::fill(words_.begin(), words_.begin() + static_cast<ptrdiff_t>(other.first_), 0u);
    std::copy(other.words_.begin() + static_cast<ptrdiff_t>(other.first_), other.words_.end(),
              words_.begin() + static_cast<ptrdiff_t>(other.first_));
    first_ = other.first_;
    DivideBy(divisor);
  }

  void Add(const FixedPoint& other) {
    uint64_t carry = 0;
    for (size_t i = words_.size(); i-- > other.first_;) {
      const uint64_t sum = uint64_t{words_[i]} + other.words_[i] + carry;
      words_[i] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    // The other number is zero above its first_, so only the carry can still change these words,
    // and the loop stops once it is gone.
    for (size_t i = other.first_; carry && i-- > 0;) {
      const uint64_t sum = uint64_t{words_[i]} + carry;
      words_[i] = static_cast<uint32_t>(sum);
      carry = sum >> 32;
    }
    // The sum may reach into higher words, so the hint falls back to the start, which is valid for
    // any value.
    first_ = 0;
  }

  // The result must not be negative, as a borrow out of word 0 is dropped.
  void Subtract(const FixedPoint& other) {
    uint64_t borrow = 0;
    for (size_t i = words_.size(); i-- > other.first_;) {
      const uint64_t difference = uint64_t{words_[i]} - other.words_[i] - borrow;
      words_[i] = static_cast<uint32_t>(difference);
      // A negative difference wraps in 64 bits and sets bit 32: 0 - 1 leaves 0xFFFFFFFF in the
      // word and a borrow of 1.
      borrow = (difference >> 32) & 1;
    }
    for (size_t i = other.first_; borrow && i-- > 0;) {
      const uint64_t difference = uint64_t{words_[i]} - borrow;
      words_[i] = static_cast<uint32_t>(difference);
      borrow = (difference >> 32) & 1;
    }
    first_ = 0;
  }

  void MultiplyBy(uint32_t factor) {
    uint64_t carry = 0;
    for (size_t i = words_.size(); i-- > 0;) {
      const uint64_t product = uint64_t{words_[i]} * factor + carry;
      words_[i] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    first_ = 0;
  }

  uint32_t Word(size_t index) const { return words_[index]; }

 private:
  std::vector<uint32_t> words_;
  size_t first_ = 0;  // the first word that may be non-zero
};

// arctan(1/m) = 1/m - 1/(3 m^3) + 1/(5 m^5) - ...
FixedPoint ArcTangentOfReciprocal(uint32_t m, size_t fractionWords) {
  FixedPoint sum = FixedPoint::Reciprocal(m, fractionWords);
  FixedPoint power = sum;  // 1 / m^(2k+1)
  FixedPoint term(fractionWords);
  // m must be below 65536 for the square to fit 32 bits; 239 gives 57121.
  const uint32_t square = m * m;
  for (uint32_t k = 1;; ++k) {
    power.DivideBy(square);
    // The series ends when the power is truncated to zero at this precision. For m = 5 each step
    // gains about 4.6 bits, so some 7200 steps are needed.
    if (power.IsZero()) break;
    // Divided into a separate number, because the next step needs the power without the factor 2k
    // + 1.
    term.SetQuotient(power, 2 * k + 1);
    if (k % 2) {
      sum.Subtract(term);
    } else {
      sum.Add(term);
    }
  }
  return sum;
}

// Machin: pi = 16 arctan(1/5) - 4 arctan(1/239). The hex digits of the fraction are the words
// after the integer part.
std::array<uint32_t, kInitialWords> ComputePiWords() {
  constexpr size_t kGuardWords = 4;
  constexpr size_t kWords = kInitialWords + kGuardWords;
  // Worked out as 4 * (4 * arctan(1/5) - arctan(1/239)): the bracket is pi / 4, about 0.785, so no
  // step is negative or overflows the integer word.
  FixedPoint pi = ArcTangentOfReciprocal(5, kWords);
  pi.MultiplyBy(4);
  pi.Subtract(ArcTangentOfReciprocal(239, kWords));
  pi.MultiplyBy(4);
  std::array<uint32_t, kInitialWords> words{};
  // Word 0 holds the integer 3 and is skipped; the first word kept is 0x243F6A88.
  for (size_t i = 0; i < kInitialWords; ++i) words[i] = pi.Word(i + 1);
  return words;
}

uint32_t Round(const BlowfishSchedule& k, uint32_t x) {
  const auto& s = k.s;
  // The additions wrap modulo 2^32, as the cipher requires, and the order of add, xor, add must
  // stay.
  return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

}  // namespace

const std::array<uint32_t, kInitialWords>& BlowfishInitialWords() {
  // Computed on the first call only; the language makes this initialisation safe when threads
  // arrive together.
  static const std::array<uint32_t, kInitialWords> words = ComputePiWords();
  return words;
}

void BlowfishKeySchedule(BlowfishSchedule& schedule, std::span<const uint8_t> key) {
  const auto& initial = BlowfishInitialWords();
  std::copy_n(initial.begin(), kSubkeys, schedule.p.begin());
  for (size_t box = 0; box < 4; ++box) {
    std::copy_n(initial.begin() + static_cast<ptrdiff_t>(kSubkeys + box * 256), 256,
                schedule.s[box].begin());
  }
  key = key.first(std::min(key.size(), kLongestKey));
  // An empty key would make the modulo below divide by zero. It leaves the subkeys at their
  // initial words.
  if (!key.empty()) {
    size_t at = 0;
    for (uint32_t& subkey : schedule.p) {
      uint32_t word = 0;
      for (int i = 0; i < 4; ++i) {
        // Key bytes go in most significant first and start over at the end: a 5-byte key gives
        // bytes 0 1 2 3, then 4 0 1 2.
        word = (word << 8) | key[at];
        at = (at + 1) % key.size();
      }
      subkey ^= word;
    }
  }
  uint32_t left = 0;
  uint32_t right = 0;
  // Each block encrypts the one before with the schedule as changed so far, 521 blocks in all. The
  // subkeys must therefore be filled before the boxes, and the boxes in order.
  const auto fill = [&](uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; i += 2) {
      BlowfishBlock(left, right, schedule, CipherDirection::Encrypt);
      words[i] = left;
      words[i + 1] = right;
    }
  };
  fill(schedule.p.data(), kSubkeys);
  for (auto& box : schedule.s) fill(box.data(), box.size());
}

void BlowfishBlock(uint32_t& left, uint32_t& right, const BlowfishSchedule& schedule,
                   CipherDirection direction) {
  const auto& p = schedule.p;
  uint32_t l = left;
  uint32_t r = right;
  const bool encrypt = direction == CipherDirection::Encrypt;
  for (size_t round = 0; round < 16; ++round) {
    // Decryption is the same network with the subkeys in reverse, 17 down to 2 here and then 1 and
    // 0 after the loop.
    l ^= p[encrypt ? round : 17 - round];
    r ^= Round(schedule, l);
    std::swap(l, r);
  }
  // Undoes the swap of the last round, which the cipher does not have.
  std::swap(l, r);
  r ^= p[encrypt ? 16 : 1];
  l ^= p[encrypt ? 17 : 0];
  left = l;
  right = r;
}

void BlowfishStream(std::span<const uint8_t> in, uint8_t* out, const BlowfishSchedule& schedule,
                    CipherFeedback& feedback, CipherDirection direction) {
  auto& reg = feedback.reg;
  for (size_t i = 0; i < in.size(); ++i) {
    // A new key stream block is made every 8 bytes. The position stays in feedback between calls,
    // so a stream may be passed in pieces of any length.
    if (feedback.position == 0) {
      uint32_t left =
          uint32_t{reg[0]} << 24 | uint32_t{reg[1]} << 16 | uint32_t{reg[2]} << 8 | reg[3];
      uint32_t right =
          uint32_t{reg[4]} << 24 | uint32_t{reg[5]} << 16 | uint32_t{reg[6]} << 8 | reg[7];
      // Encrypt in both directions: the block function only makes the key stream, and the xor
      // below does and undoes the ciphering.
      BlowfishBlock(left, right, schedule, CipherDirection::Encrypt);
      for (int b = 0; b < 4; ++b) {
        reg[b] = static_cast<uint8_t>(left >> (24 - 8 * b));
        reg[4 + b] = static_cast<uint8_t>(right >> (24 - 8 * b));
      }
    }
    // Copied before out is written, since both may be the same memory, as in CipherStoredBlock.
    const uint8_t input = in[i];
    const uint8_t output = static_cast<uint8_t>(input ^ reg[feedback.position]);
    out[i] = output;
    // The register takes the cipher text, whichever way the stream goes.
    reg[feedback.position] = direction == CipherDirection::Encrypt ? output : input;
    feedback.position = (feedback.position + 1) % 8;
  }
}

void CipherStoredBlock(std::span<uint8_t> block, const BlowfishSchedule& schedule,
                       CipherDirection direction) {
  for (size_t at = 0; at < block.size(); at += kStoredBlock) {
    const auto part = block.subspan(at, std::min(kStoredBlock, block.size() - at));
    // A fresh register for each part lets it be deciphered without the ones before it. 5000 bytes
    // make parts of 2048, 2048 and 904.
    CipherFeedback fresh;
    BlowfishStream(part, part.data(), schedule, fresh, direction);
  }
}

std::vector<uint8_t> PasswordKey(const KWideString& password) {
  std::string bytes;
  // UTF-8 serves only for a password that the ANSI conversion refuses. The choice decides the key
  // bytes, so changing it would give such passwords another key on discs already written.
  if (!password.TryGetAnsi(bytes)) bytes = password.GetUTF8();
  return {bytes.begin(), bytes.end()};
}

}  // namespace Projects
