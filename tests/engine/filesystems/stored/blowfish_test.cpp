// The cipher of encrypted data discs: its tables from pi, the block function against the
// published test vectors, the CFB-64 mode and the key of a password.
#include "filesystems/stored/blowfish.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Projects {
namespace {

// Each pair of hex digits becomes one byte, so "0123" gives 0x01 and 0x23. A last digit without a
// partner is dropped, and a pair that holds no number makes std::stoul throw.
std::vector<uint8_t> Hex(std::string_view text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(std::string(text.substr(i, 2)), nullptr, 16)));
  }
  return bytes;
}

TEST(Blowfish, TheInitialWordsAreTheHexDigitsOfPi) {
  const auto& words = BlowfishInitialWords();
  // pi = 3.243F6A88 85A308D3 13198A2E 03707344 ...: the subkeys, then the four S-boxes.
  EXPECT_EQ(words[0], 0x243F6A88u);
  EXPECT_EQ(words[1], 0x85A308D3u);
  EXPECT_EQ(words[2], 0x13198A2Eu);
  EXPECT_EQ(words[3], 0x03707344u);
  EXPECT_EQ(words[17], 0x8979FB1Bu);
  // The 18 subkeys take indexes 0 to 17, so box n starts at 18 + n * 256. The table ends after 18
  // + 1024 = 1042 words, which makes 1041 the last index checked.
  EXPECT_EQ(words[18 + 0 * 256], 0xD1310BA6u);
  EXPECT_EQ(words[18 + 1 * 256], 0x4B7A70E9u);
  EXPECT_EQ(words[18 + 2 * 256], 0xE93D5A68u);
  EXPECT_EQ(words[18 + 3 * 256], 0x3A39CE37u);
  EXPECT_EQ(words[18 + 4 * 256 - 1], 0x3AC372E6u);
}

TEST(Blowfish, BlocksMatchThePublishedVectorsBothWays) {
  struct Case {
    const char* key;
    uint64_t plain;
    uint64_t cipher;
  };
  const Case cases[] = {
      {"0000000000000000", 0x0000000000000000, 0x4EF997456198DD78},
      {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFF, 0x51866FD5B85ECB8A},
      {"3000000000000000", 0x1000000000000001, 0x7D856F9A613063F2},
      {"0123456789ABCDEF", 0x1111111111111111, 0x61F9C3802281B096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    BlowfishSchedule schedule;
    BlowfishKeySchedule(schedule, Hex(c.key));
    // The high half is the left word: 0x1000000000000001 splits into left 0x10000000 and right
    // 0x00000001.
    uint32_t left = static_cast<uint32_t>(c.plain >> 32);
    uint32_t right = static_cast<uint32_t>(c.plain);
    BlowfishBlock(left, right, schedule, CipherDirection::Encrypt);
    EXPECT_EQ((uint64_t{left} << 32) | right, c.cipher);
    // The block function works in place, so left and right still hold the cipher block that the
    // call above made.
    BlowfishBlock(left, right, schedule, CipherDirection::Decrypt);
    EXPECT_EQ((uint64_t{left} << 32) | right, c.plain);
  }
}

TEST(Blowfish, CipherFeedbackMatchesThePublishedVectorAcrossCalls) {
  BlowfishSchedule schedule;
  BlowfishKeySchedule(schedule, Hex("0123456789ABCDEFF0E1D2C3B4A59687"));
  // The explicit length keeps the closing zero byte as part of the text: 28 characters and the
  // zero make 29 bytes, three whole blocks and 5 bytes more.
  const std::string text("7654321 Now is the time for \0", 29);
  const std::vector<uint8_t> plain(text.begin(), text.end());
  const std::vector<uint8_t> expected =
      Hex("E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200519D57A6C3");
  const auto start = [] {
    CipherFeedback feedback;
    const auto iv = Hex("FEDCBA9876543210");
    std::copy(iv.begin(), iv.end(), feedback.reg.begin());
    return feedback;
  };
  // In uneven pieces: the register and the position carry over.
  std::vector<uint8_t> out(plain.size());
  CipherFeedback feedback = start();
  // This call stops 5 bytes into an 8-byte block. The next one must go on from there, or its 24
  // bytes would not match the vector.
  BlowfishStream(std::span(plain).first(5), out.data(), schedule, feedback,
                 CipherDirection::Encrypt);
  BlowfishStream(std::span(plain).subspan(5), out.data() + 5, schedule, feedback,
                 CipherDirection::Encrypt);
  EXPECT_EQ(out, expected);
  // Deciphering in place gives the text back.
  feedback = start();
  // Feedback runs on the cipher bytes, which the output overwrites here, so each must be taken up
  // before its plain byte is stored.
  BlowfishStream(out, out.data(), schedule, feedback, CipherDirection::Decrypt);
  EXPECT_EQ(out, plain);
}

// The key is mixed into 18 subkeys of 4 bytes, 72 in all, and a shorter key repeats from its
// start. With 71 bytes the last place takes key[0] = 1 instead of key[71] = 242, so the subkeys
// differ.
TEST(Blowfish, KeysBeyondSeventyTwoBytesCount72) {
  std::vector<uint8_t> key(100);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 7 + 1);
  BlowfishSchedule whole;
  BlowfishSchedule cut;
  BlowfishSchedule shorter;
  BlowfishKeySchedule(whole, key);
  BlowfishKeySchedule(cut, std::span(key).first(72));
  BlowfishKeySchedule(shorter, std::span(key).first(71));
  EXPECT_EQ(whole.p, cut.p);
  EXPECT_EQ(whole.s, cut.s);
  EXPECT_NE(whole.p, shorter.p);
}

TEST(Blowfish, StoredBlocksRestartTheRegisterEvery2048Bytes) {
  BlowfishSchedule schedule;
  BlowfishKeySchedule(schedule, PasswordKey(u"secret"));
  // Two whole blocks of 2048 bytes and a short one of 100.
  std::vector<uint8_t> bytes(4096 + 100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> whole = bytes;
  CipherStoredBlock(whole, schedule, CipherDirection::Encrypt);
  // The second block encrypted alone equals its part of the whole only if nothing carries over
  // from the first.
  std::vector<uint8_t> second(bytes.begin() + 2048, bytes.begin() + 4096);
  CipherStoredBlock(second, schedule, CipherDirection::Encrypt);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), whole.begin() + 2048));
  EXPECT_NE(whole, bytes);
  CipherStoredBlock(whole, schedule, CipherDirection::Decrypt);
  EXPECT_EQ(whole, bytes);
}

// The choice is made for the text as a whole, so the same letter can give different key bytes: "é"
// is E9 beside "€" but C3 A9 beside "Ω".
TEST(Blowfish, APasswordIsItsWindows1252BytesElseItsUTF8) {
  EXPECT_EQ(PasswordKey(u"abc"), (std::vector<uint8_t>{'a', 'b', 'c'}));
  // "é" and "€" have bytes in Windows-1252.
  EXPECT_EQ(PasswordKey(u"\u00E9\u20AC"), (std::vector<uint8_t>{0xE9, 0x80}));
  // "Ω" has none there: the whole text goes as UTF-8, "é" included.
  EXPECT_EQ(PasswordKey(u"\u00E9\u03A9"), (std::vector<uint8_t>{0xC3, 0xA9, 0xCE, 0xA9}));
}

}  // namespace
}  // namespace Projects
