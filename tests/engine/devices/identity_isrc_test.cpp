/*
 * Checks the small fixed layouts that identify drives, tracks and discs: the text fields of a SCSI
 * inquiry reply, the ISRC packed into a Q sub-channel frame, the ISRC and MCN entries of the write
 * parameters, and disc comparison by content. Expected bytes are built by hand or written as
 * literals, so the code is held to the layout and not to its own output. Short or malformed input
 * is tried beside the good cases.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/exception.h"
#include "devices/device_identity.h"
#include "devices/disc_id.h"
#include "devices/isrc.h"

namespace DrvLib {
namespace {

TEST(DeviceIdentity, InquiryStringsKeepTheirBlanks) {
  std::array<uint8_t, 36> inquiry{};
  const std::string_view text = "PIONEER DVD-RW  DVR-104 1.20";
  // Vendor, product and revision take 8, 16 and 4 characters from byte 8, so the 28 characters
  // fill the reply exactly to byte 36.
  std::copy(text.begin(), text.end(), inquiry.begin() + 8);
  DeviceIdentity id;
  id.hostAdapter = 1;
  id.target = 2;
  id.lun = 0;
  id.displayName = u"E:";
  id.SetInquiryStrings(inquiry);
  EXPECT_EQ(id.Vendor(), "PIONEER ");
  EXPECT_EQ(id.Product(), "DVD-RW  DVR-104 ");
  EXPECT_EQ(id.Revision(), "1.20");
  EXPECT_EQ(id.ToLogString().str(), u"E: [1:2:0] PIONEER  DVD-RW  DVR-104  1.20");
  EXPECT_EQ(id.NameVendorProduct().str(), u"E: PIONEER  DVD-RW  DVR-104 ");

  // A short reply leaves what it does not hold empty.
  id.SetInquiryStrings(std::span(inquiry).first(20));
  EXPECT_EQ(id.Vendor(), "PIONEER ");
  // Twenty bytes end four characters into the product, and the revision from the full reply must
  // not linger.
  EXPECT_EQ(id.Product(), "DVD-");
  EXPECT_EQ(id.Revision(), "");
}

TEST(Isrc, DecodesTheQFrame) {
  // "US", "ABC" letters and digits "9912345".
  const auto sixBits = [](char c) { return uint32_t(c - 0x30) & 0x3F; };
  // Five characters of six bits fill bits 31 to 2, leaving the lowest two zero; 'A' is 0x41 - 0x30
  // = 0x11.
  const uint32_t letters = sixBits('U') << 26 | sixBits('S') << 20 | sixBits('A') << 14 |
                           sixBits('B') << 8 | sixBits('C') << 2;
  // Seven decimal digits, one to a nibble, with the last nibble unused.
  const uint32_t digits = 0x99123450;
  std::array<uint8_t, 12> frame{};
  frame[0] = 0x03;
  for (int i = 0; i < 4; ++i) {
    frame[1 + i] = uint8_t(letters >> (24 - 8 * i));
    frame[5 + i] = uint8_t(digits >> (24 - 8 * i));
  }
  EXPECT_EQ(DecodeISRC(frame).str(), u"USABC9912345");
  // Eight bytes stop before byte 8, whose high nibble holds the final digit 5.
  EXPECT_THROW(DecodeISRC(std::span(frame).first(8)), KException);
}

TEST(Isrc, WriteParameterEntries) {
  WriteParametersCode entry;
  // A non-zero filler makes the zero bytes checked after each code prove that they were written.
  entry.fill(0xEE);
  SetISRC(entry, u"USABC9912345");
  EXPECT_EQ(entry[0], 0xEE | 0x80);
  EXPECT_EQ(std::string(entry.begin() + 1, entry.begin() + 13), "USABC9912345");
  EXPECT_EQ(entry[13], 0);
  EXPECT_EQ(entry[14], 0);
  SetMCN(entry, u"0123456789012");
  EXPECT_EQ(std::string(entry.begin() + 1, entry.begin() + 14), "0123456789012");
  EXPECT_EQ(entry[14], 0);
  // One character short, one too long, empty, and twelve characters with one outside ASCII. Empty
  // is refused here although IsValidISRC accepts it.
  for (const char16_t* bad : {u"USABC991234", u"USABC99123456", u"", u"USABC991234\u4E00"}) {
    EXPECT_THROW(SetISRC(entry, bad), KException);
  }
  EXPECT_THROW(SetMCN(entry, u"012345678901"), KException);
}

TEST(Isrc, ValidityRules) {
  const std::pair<std::u16string_view, bool> isrcs[] = {{u"", true},
                                                        {u"USABC9912345", true},
                                                        {u"US1239912345", true},
                                                        {u"USABC991234", false},
                                                        {u"USABC99123456", false},
                                                        {u"usABC9912345", false},
                                                        {u"U1ABC9912345", false},
                                                        {u"USABC99123A5", false}};
  for (const auto& [text, valid] : isrcs) EXPECT_EQ(IsValidISRC(text), valid) << text.size();
  const std::pair<std::u16string_view, bool> mcns[] = {
      {u"", true}, {u"0123456789012", true}, {u"012345678901", false}, {u"012345678901A", false}};
  for (const auto& [text, valid] : mcns) EXPECT_EQ(IsValidMCN(text), valid) << text.size();
}

TEST(SingleDiscID, SameSectorsAndSessionAreTheSameDisc) {
  SingleDiscID a;
  a.mediumCode = 5;
  a.firstSession = 1;
  a.blocks[2][100] = 7;
  SingleDiscID b = a;
  b.mediumCode = 4;
  // The medium code differs, yet the discs are equal; a single byte in any compared sector or
  // another first session is enough to part them.
  EXPECT_TRUE(a.Equals(b));
  b.blocks[1][2047] = 1;
  EXPECT_FALSE(a.Equals(b));
  b = a;
  b.firstSession = 2;
  EXPECT_FALSE(a.Equals(b));
  struct OtherID final : IDiscID {
    bool Equals(const IDiscID&) const override { return true; }
  };
  // OtherID calls itself equal to everything, so the false result has to come from SingleDiscID
  // noticing the foreign type.
  EXPECT_FALSE(a.Equals(OtherID{}));
}

}  // namespace
}  // namespace DrvLib
