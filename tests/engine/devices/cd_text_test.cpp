/*
 * Follows CD-Text from texts to packs and back, then through a drive and the handle-based reader.
 * The encoder's packs are flattened with BytesOf and go either straight into the decoder or into a
 * CDTextDrive, which ReadCDText and the reader query. The sample album is both input and expected
 * result of the round trips, and several expectations depend on its number of records. Pack
 * checksums are compared with a separate bit-by-bit calculation.
 */
#include "devices/cd_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <deque>
#include <functional>
#include <map>

#include "cd_text_drive.h"
#include "core/exception.h"
#include "devices/cd_text_reader.h"
#include "vxdata.h"

namespace {

using DrvLib::fake::BytesOf;
using DrvLib::fake::CDTextDrive;
using PackBytes = std::array<uint8_t, 18>;

CDTextFields Texts(std::map<CDTextFields::Field, std::u16string> texts) {
  CDTextFields fields;
  for (const auto& [field, text] : texts) fields.fields[field] = text;
  return fields;
}

std::vector<CDTextFields> Decode(const std::vector<uint8_t>& bytes) {
  CDTextPackDecoder decoder;
  decoder.AddPacks(bytes);
  EXPECT_TRUE(decoder.IsComplete());
  return decoder.Records();
}

// CRC-16 with polynomial 1021h, bit by bit, as the CD-Text annex defines it.
uint16_t BitwiseCRC(std::span<const uint8_t> bytes) {
  uint16_t crc = 0;
  for (const uint8_t byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      // The bit leaving the register is combined with the next message bit, highest first, and the
      // polynomial is applied when they differ.
      const bool top = ((crc >> 15) ^ (byte >> bit)) & 1;
      crc = static_cast<uint16_t>((crc << 1) ^ (top ? 0x1021 : 0));
    }
  }
  // CD-Text stores the complement of the remainder.
  return static_cast<uint16_t>(~crc);
}

// Record 0 is the disc and 1 to 4 are tracks. With their NULs the titles take 16, 8, 27, 12 and 5
// bytes, so some cross the 12-byte payload and some begin in the middle of a pack.
const std::vector<CDTextFields> kAlbum = {
    Texts({{CDTextFields::kTitle, u"Caf\u00e9 Sessions \u00bd"},
           {CDTextFields::kPerformer, u"The Quartet"},
           {CDTextFields::kMessage, u"Recorded live"}}),
    Texts({{CDTextFields::kTitle, u"Opening"}, {CDTextFields::kPerformer, u"The Quartet"}}),
    Texts({{CDTextFields::kTitle, u"A title of exactly 26 char"},
           {CDTextFields::kComposer, u"Sm\u00f8rrebr\u00f8d"}}),
    Texts({{CDTextFields::kTitle, u"Elevenchars"},  // with its NUL, one whole payload
           {CDTextFields::kArranger, u"Arr."},
           {CDTextFields::kSongwriter, u"Writer"}}),
    Texts({{CDTextFields::kTitle, u"Last"}}),
};

TEST(CDTextPacks, EncodedTextsDecodeToTheSame) {
  for (const bool unicode : {false, true}) {
    auto records = kAlbum;
    // Single-byte packs would turn these characters into question marks, so they are tried in the
    // double-byte round only. The last one is a surrogate pair, two UTF-16 units.
    if (unicode) records[1].fields[CDTextFields::kTitle] = u"\u6771\u4eac \U0001F3B5";
    const CDTextPackEncoder encoder(records, unicode);
    EXPECT_EQ(Decode(BytesOf(encoder.Packs())), records) << unicode;
  }
}

TEST(CDTextPacks, PackLayoutOfTheEncoder) {
  for (const bool unicode : {false, true}) {
    const CDTextPackEncoder encoder(kAlbum, unicode);
    const auto& packs = encoder.Packs();
    ASSERT_GE(packs.size(), 4u);
    std::map<uint8_t, int> counts;
    for (size_t i = 0; i < packs.size(); ++i) {
      const auto& p = packs[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(p.sequence, i);
      const auto bytes = std::bit_cast<PackBytes>(p);
      EXPECT_EQ(p.crc, BitwiseCRC(std::span(bytes).first(16)));
      ++counts[p.type];
      if (p.type == CDTextPack::kSizeInfoType) {
        EXPECT_EQ(p.flags, 0);  // never double-byte
        continue;
      }
      EXPECT_EQ(p.IsDoubleByte(), unicode);
      EXPECT_EQ(p.Block(), 0);
    }
    // Types in order 80h-85h, then the three size packs numbered 0-2.
    EXPECT_TRUE(std::is_sorted(packs.begin(), packs.end(),
                               [](const auto& a, const auto& b) { return a.type < b.type; }));
    EXPECT_EQ(counts[CDTextPack::kSizeInfoType], 3);
    // The three payloads of 12 bytes join into one 36-byte block. Bytes 1 and 2 are the first and
    // last track, here 1 and 4; bytes 4 to 19 count the packs of types 80h to 8Fh, the three size
    // packs included; byte 20 is the last sequence number of block 0. The rest, for other blocks
    // and the languages, stays 0.
    std::array<uint8_t, 36> info{};
    for (size_t i = 0; i < 3; ++i) {
      const auto& p = packs[packs.size() - 3 + i];
      EXPECT_EQ(p.track, i);
      std::copy(p.payload.begin(), p.payload.end(), info.begin() + 12 * i);
    }
    EXPECT_EQ(info[0], 0x00);  // character code
    EXPECT_EQ(info[1], 1);
    EXPECT_EQ(info[2], kAlbum.size() - 1);
    for (uint8_t t = 0x80; t <= 0x8F; ++t) EXPECT_EQ(info[4 + t - 0x80], counts[t]) << int(t);
    EXPECT_EQ(info[20], packs.size() - 1);
    EXPECT_TRUE(std::all_of(info.begin() + 21, info.end(), [](uint8_t b) { return b == 0; }));
  }
}

TEST(CDTextPacks, TrackAndPositionBytesOfFollowingPacks) {
  // Title packs: "Abcdefghij\0" (11 bytes) then "Klmnopqrstuvwxyz\0" starts in pack 0 and
  // goes on at its character 1 in pack 1; with UTF-16 six characters fill a pack.
  const std::vector<CDTextFields> records = {Texts({{CDTextFields::kTitle, u"Abcdefghij"}}),
                                             Texts({{CDTextFields::kTitle, u"Klmnopqrstuvwxyz"}})};
  const CDTextPackEncoder plain(records, false);
  ASSERT_EQ(plain.Packs()[1].type, 0x80);
  EXPECT_EQ(plain.Packs()[1].track, 1);
  EXPECT_EQ(plain.Packs()[1].flags, 1);
  const CDTextPackEncoder wide(records, true);
  const auto& p = wide.Packs();
  // 11 and 17 characters, NULs included, make 28, which at six a pack need five packs. Pack 1 goes
  // on at character 6 of the first title and ends with the K, so pack 2 starts at character 1 of
  // track 1, and packs 3 and 4 at 7 and 13. Bit 80h marks double-byte text; the low four bits hold
  // the position.
  ASSERT_EQ(std::count_if(p.begin(), p.end(), [](const auto& x) { return x.type == 0x80; }), 5);
  EXPECT_EQ(p[1].track, 0);
  EXPECT_EQ(p[1].flags, 0x80 | 6);
  EXPECT_EQ(p[2].track, 1);
  EXPECT_EQ(p[2].flags, 0x80 | 1);
  EXPECT_EQ(p[3].flags, 0x80 | 7);
  EXPECT_EQ(p[4].flags, 0x80 | 13);
  // Positions from 15 on are given as 15.
  const std::vector<CDTextFields> longText = {
      Texts({{CDTextFields::kTitle, std::u16string(40, u'x')}})};
  // With 12 characters to a pack, pack 2 starts at character 24, beyond what four bits can hold.
  const CDTextPackEncoder longer(longText, false);
  EXPECT_EQ(longer.Packs()[2].flags, 15);
}

TEST(CDTextPacks, DefaultTitlesAndNoOtherTypes) {
  // A title left empty is encoded as a default, Audio disc for the disc and the track's number for
  // a track; the other types, with all their texts empty, get no packs.
  const CDTextPackEncoder encoder(std::vector<CDTextFields>(3), false);
  const auto& packs = encoder.Packs();
  ASSERT_EQ(packs.size(), 3u + 3u);  // "Audio disc\0Track 1\0Track 2\0" is 27 bytes
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(packs[i].type, 0x80);
  EXPECT_EQ(packs[3].payload[4], 3);  // title packs
  EXPECT_TRUE(std::all_of(packs[3].payload.begin() + 5, packs[3].payload.end(),
                          [](uint8_t b) { return b == 0; }));
  const auto decoded = Decode(BytesOf(packs));
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[0].fields[CDTextFields::kTitle], u"Audio disc");
  EXPECT_EQ(decoded[1].fields[CDTextFields::kTitle], u"Track 1");
  EXPECT_EQ(decoded[2].fields[CDTextFields::kTitle], u"Track 2");
}

TEST(CDTextPacks, CharacterWithoutAByteBecomesAQuestionMark) {
  // Single-byte packs are ISO 8859-1 (character code 00h): the euro sign, above FFh, has no
  // byte there even though Windows-1252 gives it one.
  const std::vector<CDTextFields> records = {
      Texts({{CDTextFields::kTitle, u"\u4e00\u20ac\u00e9\u00ff\u0100"}})};
  const CDTextPackEncoder encoder(records, false);
  const auto& title = encoder.Packs()[0].payload;
  EXPECT_EQ(title[0], '?');
  EXPECT_EQ(title[1], '?');
  EXPECT_EQ(title[2], 0xE9);
  EXPECT_EQ(title[3], 0xFF);
  EXPECT_EQ(title[4], '?');
  EXPECT_EQ(title[5], 0);
}

TEST(CDTextPacks, TooManyPacksFailBeforeAnyPackIsMade) {
  // 99 tracks of 30-character titles and performers: 2 x (100 x 31 / 12) > 256 packs.
  std::vector<CDTextFields> records(100);
  for (auto& r : records) {
    r.fields[CDTextFields::kTitle] = std::u16string(30, u't');
    r.fields[CDTextFields::kPerformer] = std::u16string(30, u'p');
  }
  try {
    CDTextPackEncoder encoder(records, false);
    ADD_FAILURE() << encoder.Packs().size() << " packs";
  } catch (const KException& e) {
    EXPECT_EQ(e.Code(), VX_TOO_MUCH_DATA);
  }
  // 253 text packs and the size information are exactly 256.
  std::vector<CDTextFields> full(1);
  // 3035 characters and the NUL are 3036 bytes, 253 full packs; with the three size packs that is
  // 256, all that the one-byte sequence number can tell apart. One more character moves the NUL
  // into a 254th text pack.
  full[0].fields[CDTextFields::kTitle] = std::u16string(253 * 12 - 1, u'x');
  EXPECT_EQ(CDTextPackEncoder(full, false).Packs().size(), 256u);
  full[0].fields[CDTextFields::kTitle] += u'x';
  EXPECT_THROW(CDTextPackEncoder(full, false), KException);
  EXPECT_THROW(CDTextPackEncoder({}, false), KException);
  // 101 records are the disc and 100 tracks, one above the 99 that a CD holds.
  EXPECT_THROW(CDTextPackEncoder(std::vector<CDTextFields>(101), false), KException);
}

TEST(CDTextPacks, DecoderKeepsTheFirstCopyAndIgnoresOtherBlocks) {
  const auto bytes = BytesOf(CDTextPackEncoder(kAlbum, false).Packs());
  auto other = kAlbum;
  other[0].fields[CDTextFields::kTitle] = u"Something else";
  auto second = CDTextPackEncoder(other, false).Packs();
  for (auto& p : second) p.flags = static_cast<uint8_t>(p.flags | 0x10);  // block 1

  CDTextPackDecoder decoder;
  decoder.AddPacks(BytesOf(second));
  EXPECT_FALSE(decoder.IsComplete());
  // Pieces of any length; the second half arrives twice, the repeat altered.
  const size_t half = bytes.size() / 2 + 5;
  decoder.AddPacks(std::span(bytes).first(half));
  EXPECT_FALSE(decoder.IsComplete());
  auto repeat = bytes;
  // Byte 4 of each 18-byte pack is its first payload byte, so the repeat carries the same sequence
  // numbers with other text.
  for (size_t i = 4; i < repeat.size(); i += 18) repeat[i] = 'Z';
  decoder.AddPacks(std::span(bytes).subspan(half - 5));
  decoder.AddPacks(repeat);
  ASSERT_TRUE(decoder.IsComplete());
  EXPECT_EQ(decoder.Records(), kAlbum);
  decoder.Reset();
  EXPECT_FALSE(decoder.IsComplete());
  EXPECT_TRUE(decoder.Records().empty());
}

TEST(CDTextPacks, IncompleteOrInconsistentPacks) {
  const auto packs = CDTextPackEncoder(kAlbum, false).Packs();
  // The last three packs, n-3 to n-1, are the size packs. Byte 8 of the middle one is byte 20 of
  // the joined block, the last sequence number; byte 2 of the first is the last track, where 100
  // exceeds the 99 of a CD. Packs are not renumbered after an erase, so the gap stays visible.
  const size_t n = packs.size();
  const std::pair<const char*, std::function<void(std::vector<CDTextPack>&)>> cases[] = {
      {"a size pack missing", [&](auto& p) { p.erase(p.end() - 2); }},
      {"a gap in the sequence", [](auto& p) { p.erase(p.begin() + 1); }},
      {"last sequence number too high", [n](auto& p) { p[n - 2].payload[8] += 1; }},
      {"last sequence number too low", [n](auto& p) { p[n - 2].payload[8] -= 1; }},
      {"a pack of a type outside 80h-8Fh", [](auto& p) { p[1].type = 0x90; }},
      {"more tracks than a CD holds", [n](auto& p) { p[n - 3].payload[2] = 100; }},
  };
  for (const auto& [what, change] : cases) {
    auto changed = packs;
    change(changed);
    CDTextPackDecoder decoder;
    decoder.AddPacks(BytesOf(changed));
    EXPECT_FALSE(decoder.IsComplete()) << what;
  }
}

TEST(CDTextPacks, FieldsOfPackTypes) {
  const std::pair<uint8_t, CDTextFields::Field> types[] = {
      {0x80, CDTextFields::kTitle},      {0x81, CDTextFields::kPerformer},
      {0x82, CDTextFields::kSongwriter}, {0x83, CDTextFields::kComposer},
      {0x84, CDTextFields::kArranger},   {0x85, CDTextFields::kMessage}};
  for (const auto& [type, field] : types) EXPECT_EQ(CDTextFields::FieldOfPackType(type), field);
  // 86h and 8Fh are pack types too, but no text field belongs to them.
  for (const uint8_t bad : {0x00, 0x7F, 0x86, 0x8F}) {
    EXPECT_THROW(CDTextFields::FieldOfPackType(bad), KException) << int(bad);
  }
}

TEST(CDTextPacks, SubchannelSymbols) {
  const auto packs = CDTextPackEncoder(kAlbum, false).Packs();
  std::vector<uint8_t> symbols;
  CDTextPacksToSubchannel(packs, symbols);
  // 18 bytes are 144 bits, or 24 symbols of six bits.
  ASSERT_EQ(symbols.size(), packs.size() * 24);
  EXPECT_TRUE(std::all_of(symbols.begin(), symbols.end(), [](uint8_t s) { return s < 64; }));
  // Six bits a symbol, most significant first: put back together they are the packs.
  std::vector<uint8_t> joined;
  uint32_t bits = 0;
  int held = 0;
  for (const uint8_t s : symbols) {
    bits = bits << 6 | s;
    held += 6;
    // Pack bytes 80h and 00h arrive as symbols that start with 20h and 00h: after the second, 12
    // bits are held, 80h goes out and 4 bits remain. Bits already used are cut off by the cast.
    if (held >= 8) {
      held -= 8;
      joined.push_back(static_cast<uint8_t>(bits >> held));
    }
  }
  EXPECT_EQ(joined, BytesOf(packs));
  // And back: the two bits above each symbol are not part of it, a rest is no pack.
  std::vector<uint8_t> back;
  std::vector<uint8_t> marked = symbols;
  for (auto& s : marked) s |= 0xC0;
  // 20 symbols are less than the 24 of a pack, so they must not add anything.
  marked.resize(marked.size() + 20, 0x3F);
  CDTextPacksFromSubchannel(marked, back);
  EXPECT_EQ(back, BytesOf(packs));
  // `symbols` is still full from before, so an empty result shows that the output is replaced, not
  // appended to.
  CDTextPacksToSubchannel({}, symbols);
  EXPECT_TRUE(symbols.empty());
}

TEST(ReadCDText, FromTheDrive) {
  const int32_t kMediumError = DrvLib::SenseToResultCode(DrvLib::fake::kMediumError);
  const auto packs = BytesOf(CDTextPackEncoder(kAlbum, false).Packs());
  struct Case {
    const char* what;
    std::function<void(CDTextDrive&)> setUp;
    int32_t result;
    bool records;
  };
  const Case cases[] = {
      {"whole", [](auto&) {}, VX_OK, true},
      {"data length 0", [](auto& d) { d.SetPacks({}); }, VX_OK, false},
      {"the read fails", [](auto& d) { d.failAt = 1; }, kMediumError, false},
      {"transport fails",
       [](auto& d) {
         d.failAt = 1;
         d.failure = DrvLib::fake::kTransportError;
       },
       DrvLib::SenseToResultCode(DrvLib::fake::kTransportError), false},
      {"a pack missing",
       [&](auto& d) {
         // SetPacks writes a length that fits the remaining packs, so the header is consistent and
         // just the sequence lacks its start.
         d.SetPacks({packs.begin() + 18, packs.end()});
       },
       VX_NO_CD_TEXT, false},
      // Lengths that do not hold: more claimed than comes, a length below the header.
      {"claims more than it sends",
       [&](auto& d) {
         d.answer[0] = 0xFF;
         d.answer[1] = 0xFF;
       },
       VX_OK, true},
      {"sends less than it claims", [&](auto& d) { d.sent = 4 + packs.size() - 20; }, VX_NO_CD_TEXT,
       false},
      {"claims less than it sends", [](auto& d) { d.answer[1] -= 18; }, VX_NO_CD_TEXT, false},
      {"length 1",
       [](auto& d) {
         // The length counts the two header bytes after it, so a value below 2 cannot hold unless
         // it is 0, the report of no CD-Text.
         d.answer[0] = 0;
         d.answer[1] = 1;
       },
       VX_NO_CD_TEXT, false},
  };
  for (const auto& c : cases) {
    CDTextDrive drive(packs);
    c.setUp(drive);
    // Starts with one record, so the failing cases show that the list is emptied and not left as
    // it was.
    std::vector<CDTextFields> records(1);
    EXPECT_EQ(DrvLib::ReadCDText(drive, records), c.result) << c.what;
    EXPECT_EQ(records, c.records ? kAlbum : std::vector<CDTextFields>()) << c.what;
    // One read, with room for all eight blocks.
    EXPECT_EQ(drive.asked, std::vector<size_t>{4 + 8 * 256 * 18}) << c.what;
  }
}

// Devices by selector and by name, each a drive with the packs of `discs`.
class Devices : public DrvLib::IDeviceSource {
 public:
  std::unique_ptr<DrvLib::MMDevice> GetBurnDevice(int32_t selector) override {
    selectors.push_back(selector);
    return Make(selector);
  }
  std::unique_ptr<DrvLib::MMDevice> OpenDeviceByName(const KWideString& name) override {
    names.push_back(name);
    // 99 is not among the `discs` of the test below, so other names open no device.
    return Make(name == u"F:" ? 1 : 99);
  }
  std::unique_ptr<DrvLib::MMDevice> Make(int32_t which) {
    const auto it = discs.find(which);
    if (it == discs.end()) return nullptr;
    ++opened;
    // The drive keeps the address of its flag and sets it on destruction. Appending to a deque
    // leaves references to its elements valid, which a growing vector would not, and vector<bool>
    // has no bool to point to.
    return std::make_unique<CDTextDrive>(it->second, &destroyed.emplace_back(false));
  }

  std::map<int32_t, std::vector<uint8_t>> discs;
  std::vector<int32_t> selectors;
  std::vector<KWideString> names;
  std::deque<bool> destroyed;
  int opened = 0;
};

TEST(CDTextReader, StoresAndHandles) {
  Devices devices;
  devices.discs[0] = BytesOf(CDTextPackEncoder(kAlbum, false).Packs());
  devices.discs[1] = devices.discs[0];
  devices.discs[1].resize(18);  // incomplete
  // This read succeeds with no records, so it gets a handle, 1, although asking it for a text
  // throws.
  devices.discs[-2] = {};       // a disc that reports no CD-Text bytes
  auto reader = CreateCDTextReader(devices);

  EXPECT_EQ(reader->ReadByIndex(0), 0);
  EXPECT_EQ(reader->ReadByIndex(5), kNoCDTextHandle);  // no such device
  EXPECT_EQ(reader->ReadByIndex(1), kNoCDTextHandle);  // no complete CD-Text
  EXPECT_EQ(reader->ReadByName(u"F:"), kNoCDTextHandle);
  EXPECT_EQ(reader->ReadByIndex(-2), 1);  // failures took no number
  EXPECT_EQ(reader->ReadByIndex(0), 2);
  EXPECT_EQ(devices.selectors, (std::vector<int32_t>{0, 5, 1, -2, 0}));
  EXPECT_EQ(devices.names, (std::vector<KWideString>{u"F:"}));
  // Each opened drive must be gone by now: the texts live on in the stores, and no device stays
  // open.
  EXPECT_EQ(devices.destroyed.size(), size_t(devices.opened));
  EXPECT_TRUE(
      std::all_of(devices.destroyed.begin(), devices.destroyed.end(), [](bool d) { return d; }));

  EXPECT_EQ(reader->GetText(0, 0, CDTextFields::kTitle), u"Caf\u00e9 Sessions \u00bd");
  EXPECT_EQ(reader->GetText(2, 3, CDTextFields::kSongwriter), u"Writer");
  // Track 4 exists but has no performer, which gives an empty text and no exception.
  EXPECT_EQ(reader->GetText(2, 4, CDTextFields::kPerformer), u"");
  // Records run from 0 to 4 and fields from 0 to 5; handle 1 has no records, and handles 3 and -1
  // were not given out.
  const std::tuple<CDTextHandle, int32_t, int32_t> bad[] = {
      {0, 5, 2}, {0, -1, 2}, {0, 0, 6}, {0, 0, -1}, {1, 0, 0}, {3, 0, 0}, {-1, 0, 0}};
  for (const auto& [h, r, f] : bad) {
    EXPECT_THROW(reader->GetText(h, r, f), CDTextUserInterface::CDTextProviderError)
        << h << " " << r << " " << f;
  }

  reader->Close(0);
  reader->Close(0);
  // Closing a handle twice, or one that was never given out, must leave the other stores as they
  // are.
  reader->Close(17);
  EXPECT_THROW(reader->GetText(0, 0, 2), CDTextUserInterface::CDTextProviderError);
  EXPECT_EQ(reader->GetText(2, 0, CDTextFields::kMessage), u"Recorded live");
  EXPECT_EQ(reader->ReadByIndex(0), 3);  // a closed handle is not given again
}

}  // namespace
