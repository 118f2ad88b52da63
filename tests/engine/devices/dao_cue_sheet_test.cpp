/*
 * Checks that cue sheet entries turn into the expected eight bytes and that the accessors read the
 * same values back. The sheet tests depend on order: a catalogue number needs a sheet with no
 * entries, while an ISRC needs one that already has some. Rejected input must leave the sheet at
 * its former size, so the tests look at the size as well as at the exception. The later tests
 * decode hand-built Q frames and derive a session format from a small lead-in, track and lead-out
 * layout.
 */
#include "devices/dao_cue_sheet.h"

#include <gtest/gtest.h>

#include "core/exception.h"
#include "devices/isrc.h"
#include "devices/sub_channel_q.h"

namespace {

using Bytes = DrvLib::CueSheetEntry;

TEST(DAOCueSheetEntry, PositionEntryBytesAndAccessors) {
  // The control value 0x4 | 0x2 = 6 goes into the high nibble of byte 0 above a 1, giving 0x61.
  // Byte 3 joins both forms: 3 << 6 is 0xC0, and with 0x10 that makes 0xD0.
  DAOCueSheetEntry e(0x4 | 0x2, 3, 1, 0x10, 3);  // data track, copy permitted, data form 10h
  e.SetMSF({12, 34, 56});
  EXPECT_EQ(e.Bytes(), (Bytes{0x61, 3, 1, 0xD0, 0, 12, 34, 56}));
  EXPECT_EQ(e.GetMSF(), MSFTime(12, 34, 56));
  EXPECT_TRUE(e.IsPositionEntry());
  EXPECT_TRUE(e.IsCopyPermitted());
  EXPECT_FALSE(e.IsFourChannel());
  EXPECT_FALSE(e.HasPreEmphasis());
  EXPECT_FALSE(e.HasSCMS());
  e.scms = 0x80;
  EXPECT_TRUE(e.HasSCMS());
  // The main form keeps six bits, the sub-channel form two.
  EXPECT_EQ(DAOCueSheetEntry(0x9, 1, 0, 0xFF, 1).Bytes()[3], 0x7F);
  // 0x9 is 0x8 | 0x1, so one control value sets both the four-channel bit and the pre-emphasis
  // bit.
  EXPECT_TRUE(DAOCueSheetEntry(0x9, 1, 0, 0, 0).IsFourChannel());
  EXPECT_TRUE(DAOCueSheetEntry(0x9, 1, 0, 0, 0).HasPreEmphasis());
}

TEST(DAOCueSheetEntry, TrackAndIndexNumbersAreBCD) {
  // Numbers go in as plain integers and are stored as two decimal nibbles, so 12 becomes 0x12
  // while Track() still returns 12. 0xAA is the exception: it is stored unchanged, although as an
  // integer it is 170.
  const std::tuple<int, int, uint8_t, uint8_t> cases[] = {
      {0, 0, 0x00, 0x00},  {9, 1, 0x09, 0x01},   {10, 10, 0x10, 0x10},
      {12, 2, 0x12, 0x02}, {99, 99, 0x99, 0x99}, {0xAA, 1, 0xAA, 0x01},
  };
  for (const auto& [track, index, tno, idx] : cases) {
    const DAOCueSheetEntry e(0, uint8_t(track), uint8_t(index), 0, 0);
    EXPECT_EQ(e.Bytes()[1], tno) << track;
    EXPECT_EQ(e.Bytes()[2], idx) << index;
    EXPECT_EQ(e.Track(), track);
    EXPECT_EQ(e.Index(), index);
  }
  // 100 needs three decimal digits and cannot fit in two nibbles. Track and index are tried
  // separately because each has its own limit check to pass.
  EXPECT_THROW(DAOCueSheetEntry(0, 100, 1, 0, 0), KException);
  EXPECT_THROW(DAOCueSheetEntry(0, 1, 100, 0, 0), KException);
}

TEST(DAOCueSheetEntry, DataTheDriveMakesItself) {
  // A row holds main form, sub-channel form and the expected answer. The forms ending in 1 or 4
  // stand for generated data, but a non-zero sub-channel form still means a transfer, as {0x01, 1}
  // and {0x14, 3} show.
  const std::tuple<uint8_t, uint8_t, bool> cases[] = {
      {0x01, 0, false}, {0x14, 0, false}, {0x24, 0, false}, {0x34, 0, false},
      {0x00, 0, true},  {0x10, 0, true},  {0x01, 1, true},  {0x14, 3, true},
  };
  for (const auto& [form, sub, transfers] : cases) {
    EXPECT_EQ(DAOCueSheetEntry(0, 1, 1, form, sub).TransfersData(), transfers)
        << int(form) << "/" << int(sub);
  }
}

TEST(DAOCueSheet, CatalogueNumberEntries) {
  DAOCueSheet sheet;
  sheet.SetCatalogNumber(u"");
  EXPECT_EQ(sheet.Size(), 0u);
  sheet.SetCatalogNumber(u"0123456789012");
  ASSERT_EQ(sheet.Size(), 2u);
  // Thirteen digits split into seven and six, so the last byte of the second entry is a zero
  // filler. The leading 0x02 is control 0 with ADR 2.
  EXPECT_EQ(sheet[0].Bytes(), (Bytes{0x02, '0', '1', '2', '3', '4', '5', '6'}));
  EXPECT_EQ(sheet[1].Bytes(), (Bytes{0x02, '7', '8', '9', '0', '1', '2', 0}));
  EXPECT_TRUE(sheet[0].IsCatalogEntry());
  EXPECT_EQ(sheet[0].GetCatalogText(), u"0123456");
  // The zero filler must not show up in the text: six characters come back here against seven from
  // the first entry.
  EXPECT_EQ(sheet[1].GetCatalogText(), u"789012");
  // Only on an empty sheet, and only a number that fits the two entries.
  EXPECT_THROW(sheet.SetCatalogNumber(u"0123456789012"), KException);
  // Twelve and fourteen digits are the nearest wrong lengths on either side of thirteen.
  for (const char16_t* bad : {u"012345678901", u"01234567890123"}) {
    DAOCueSheet empty;
    EXPECT_THROW(empty.SetCatalogNumber(bad), KException);
    EXPECT_EQ(empty.Size(), 0u);
  }
}

TEST(DAOCueSheet, ISRCEntries) {
  DAOCueSheet sheet;
  EXPECT_THROW(sheet.AddISRC(0, 1, u"USABC9912345"), KException);
  // One entry has to exist before an ISRC is accepted. It also sets the base of the counts below:
  // 1 now, 3 after the two ISRC halves.
  sheet.Add(DAOCueSheetEntry(0, 0, 0, 0x01, 0));
  sheet.AddISRC(0x2, 7, u"");
  EXPECT_EQ(sheet.Size(), 1u);
  sheet.AddISRC(0x2, 12, u"USABC9912345");
  ASSERT_EQ(sheet.Size(), 3u);
  // 0x23 is control 2 with ADR 3, and track 12 is written as 0x12. The twelve characters are
  // shared evenly, six to an entry.
  EXPECT_EQ(sheet[1].Bytes(), (Bytes{0x23, 0x12, 'U', 'S', 'A', 'B', 'C', '9'}));
  EXPECT_EQ(sheet[2].Bytes(), (Bytes{0x23, 0x12, '9', '1', '2', '3', '4', '5'}));
  EXPECT_TRUE(sheet[1].IsISRCEntry());
  EXPECT_EQ(sheet[1].GetISRCText(), u"USABC9");
  EXPECT_EQ(sheet[2].GetISRCText(), u"912345");
  // A half of the wrong length adds nothing at all.
  for (const char16_t* bad : {u"USABC991234", u"USABC99123456", u"USAB"}) {
    // The try block is spelled out because the message text is compared too, which EXPECT_THROW
    // alone cannot do.
    try {
      sheet.AddISRC(0, 1, bad);
      ADD_FAILURE() << "accepted";
    } catch (const KException& e) {
      EXPECT_EQ(e.Message(), u"ISRC is too short");
    }
    // With eleven characters the first half would still be a full six. A size of 3 proves that it
    // was not added before the second half was found wrong.
    EXPECT_EQ(sheet.Size(), 3u);
  }
}

TEST(DAOCueSheet, LeadInDataAndLogLines) {
  DAOCueSheet sheet;
  EXPECT_FALSE(sheet.HasLeadInData());
  sheet.SetCatalogNumber(u"0123456789012");
  sheet.Add(DAOCueSheetEntry(0, 0, 0, 0x01, 0));  // lead-in, the drive makes its data
  DAOCueSheetEntry pregap(0, 1, 0, 0x00, 0);
  DAOCueSheetEntry track(0, 1, 1, 0x00, 0);
  track.SetMSF({0, 2, 0});
  DAOCueSheetEntry twelfth(0, 12, 10, 0x00, 0);
  twelfth.SetMSF({45, 6, 7});
  sheet.Add(pregap);
  sheet.Add(track);
  sheet.Add(twelfth);
  // The track entries with form 0x00 do transfer data, but they lie outside the lead-in and so do
  // not change the answer.
  EXPECT_FALSE(sheet.HasLeadInData());

  std::vector<KWideString> lines;
  sheet.ToText(lines);
  // There is one line per entry: two for the catalogue number, one for the lead-in and three for
  // the positions. The indexes used below follow from that order.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], u"");
  EXPECT_EQ(lines[1], u"");
  EXPECT_EQ(lines[2], u"0\t0\t 0:0:0");
  EXPECT_EQ(lines[4], u"1\t1\t 0:2:0");
  // Text shows plain decimal numbers without padding: track 12 is printed as 12 although its byte
  // is 0x12.
  EXPECT_EQ(lines[5], u"12\t10\t 45:6:7");

  DAOCueSheet withText;
  withText.Add(DAOCueSheetEntry(0, 0, 0, 0x01, 3));  // CD-Text in the lead-in's R-W
  EXPECT_TRUE(withText.HasLeadInData());
  const auto sent = withText.ToCommandEntries();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], withText[0].Bytes());
}

TEST(QFrame, PositionNumbersAreBCD) {
  struct Case {
    uint8_t adr, track, index;
    std::optional<DrvLib::QPosition> position;
  };
  const Case cases[] = {
      {1, 0x01, 0x01, DrvLib::QPosition{1, 1}},
      {1, 0x09, 0x00, DrvLib::QPosition{9, 0}},
      {1, 0x10, 0x10, DrvLib::QPosition{10, 10}},
      {1, 0x12, 0x02, DrvLib::QPosition{12, 2}},
      {1, 0x99, 0x99, DrvLib::QPosition{99, 99}},
      {1, 0xAA, 0x01, DrvLib::QPosition{DrvLib::kLeadOutTrack, 1}},
      {1, 0x0A, 0x01, std::nullopt},  // not BCD
      {1, 0x01, 0x1F, std::nullopt},
      {3, 0x10, 0x10, std::nullopt},  // an ISRC frame has no position
      {2, 0x01, 0x01, std::nullopt},
  };
  for (const auto& c : cases) {
    DrvLib::QFrame frame{};
    // Control 4 sits in the high nibble and ADR in the low one. The loop expects control 4 back
    // even from frames that give no position.
    frame[0] = static_cast<uint8_t>(0x40 | c.adr);
    frame[1] = c.track;
    frame[2] = c.index;
    const auto got = DrvLib::DecodeQPosition(frame);
    // This must be an ASSERT: the lines below dereference c.position once got holds a value.
    ASSERT_EQ(got.has_value(), c.position.has_value()) << int(c.track) << "/" << int(c.index);
    if (got) {
      EXPECT_EQ(got->track, c.position->track);
      EXPECT_EQ(got->index, c.position->index);
    }
    EXPECT_EQ(DrvLib::QControlOf(frame), 4);
  }
}

TEST(QFrame, ISRCWithZeroCodes) {
  // The zeroed bytes 1 to 4 hold five six-bit codes, and code 0 decodes to the character 0. The
  // digits 1234567 follow as nibbles from byte 5, and the low nibble of byte 8 is not part of the
  // code.
  DrvLib::QFrame frame{};
  frame[0] = 0x03;
  frame[5] = 0x12;
  frame[6] = 0x34;
  frame[7] = 0x56;
  frame[8] = 0x70;
  EXPECT_EQ(DrvLib::DecodeISRC(frame), u"000001234567");
}

// The session format follows the tracks' data forms; the generated Mode 2 lead-in and
// lead-out of an XA disc say nothing.
TEST(DAOCueSheet, SessionFormatOfItsTracks) {
  // Lead-in and lead-out keep form 0x34 while the track's form varies, so a change in the result
  // can come from the track alone.
  const auto sheet = [](uint8_t trackForm) {
    std::vector<DAOCueSheetEntry> entries{DAOCueSheetEntry(4, 0, 0, 0x34, 0),
                                          DAOCueSheetEntry(4, 1, 1, trackForm, 0),
                                          DAOCueSheetEntry(4, 0xAA, 1, 0x34, 0)};
    for (auto& e : entries) e.controlAdr = 0x41;
    return entries;
  };
  EXPECT_EQ(SessionFormatOf(sheet(0x21)), 0x20);
  EXPECT_EQ(SessionFormatOf(sheet(0x20)), 0x20);
  EXPECT_EQ(SessionFormatOf(sheet(0x10)), 0x00);
  EXPECT_EQ(SessionFormatOf(sheet(0x00)), 0x00);
}

}  // namespace
