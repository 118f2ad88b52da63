#pragma once
// The cipher of encrypted data discs: Blowfish with a 16-round Feistel network over 64-bit
// blocks, used in cipher feedback mode with 64-bit feedback (CFB-64). Discs that were written
// encrypted rely on exactly this cipher, mode and key form, so none of them may change.
//
// Blowfish is weak by today's standards (a 64-bit block, keys derived from a password without
// any stretching): it keeps a disc's content from casual reading, not from a determined attacker.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/wide_string.h"

namespace Projects {

// The 18 subkeys and the four S-boxes of 256 words each, after the key set-up.
struct BlowfishSchedule {
  std::array<uint32_t, 18> p;
  std::array<std::array<uint32_t, 256>, 4> s;
};

enum class CipherDirection { Encrypt, Decrypt };

// The CFB-64 feedback register and the byte position in it; a stored block starts from zero.
struct CipherFeedback {
  std::array<uint8_t, 8> reg{};
  uint32_t position = 0;
};

// The 18 + 1024 words that every key set-up starts from: the fractional part of pi in hex
// digits, eight to a word, computed once on first use.
const std::array<uint32_t, 18 + 1024>& BlowfishInitialWords();

// The standard key set-up. Keys above 72 bytes are cut to 72; an empty key leaves the subkeys
// as pi gives them.
void BlowfishKeySchedule(BlowfishSchedule& schedule, std::span<const uint8_t> key);

// One block, as its two 32-bit halves (the left one from the block's first four bytes, most
// significant byte first).
void BlowfishBlock(uint32_t& left, uint32_t& right, const BlowfishSchedule& schedule,
                   CipherDirection direction);

// CFB-64 over a byte stream; `in` and `out` may be the same bytes. The register and position
// carry over between calls.
void BlowfishStream(std::span<const uint8_t> in, uint8_t* out, const BlowfishSchedule& schedule,
                    CipherFeedback& feedback, CipherDirection direction);

// Stored bytes that begin at a block boundary, enciphered or deciphered in place in blocks of
// 2048 bytes, each from a fresh register.
void CipherStoredBlock(std::span<uint8_t> block, const BlowfishSchedule& schedule,
                       CipherDirection direction);

// The key bytes of a password: its Windows-1252 bytes when every character has one there, else
// its whole UTF-8 form. Writer and reader of a disc form the key alike.
std::vector<uint8_t> PasswordKey(const KWideString& password);

}  // namespace Projects
