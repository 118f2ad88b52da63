#include "devices/image_reader.h"
#include "devices/medium_sizes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "core/exception.h"
#include "devices/disc_reader.h"
#include "ecma130_checker.h"
#include "image_fixture.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using namespace testing;

// The containers, each written here from its public layout around the sectors of one ISO.
// Each returns the name of the file to open.
using Wrapper = std::function<std::string(ImageFolderTest&, const Bytes&)>;

std::string Cue(ImageFolderTest& t, const Bytes& data, const std::string& type) {
  t.Put("disc.bin", data);
  t.PutText("disc.cue",
            "FILE \"disc.bin\" BINARY\r\n  TRACK 01 " + type + "\r\n    INDEX 01 00:00:00\r\n");
  return "disc.bin";
}

std::string CloneCD(ImageFolderTest& t, const Bytes& iso) {
  t.Put("disc.img", RawImage(iso));
  const std::string n = std::to_string(SectorsOf(iso));
  t.PutText("disc.ccd",
            "[CloneCD]\r\nVersion=3\r\n[Disc]\r\nTocEntries=4\r\nSessions=1\r\n"
            "[Entry 0]\r\nSession=1\r\nPoint=0xa0\r\nPLBA=4350\r\n"
            "[Entry 1]\r\nSession=1\r\nPoint=0xa1\r\nPLBA=4350\r\n"
            "[Entry 2]\r\nSession=1\r\nPoint=0xa2\r\nPLBA=" +
                n +
                "\r\n"
                "[Entry 3]\r\nSession=1\r\nPoint=0x01\r\nControl=0x04\r\nPLBA=0\r\n"
                "[TRACK 1]\r\nMODE=1\r\nINDEX 1=0\r\n");
  return "disc.img";
}

Bytes MdsDescription(size_t sectors, uint16_t sectorSize) {
  Bytes mds;
  Text(mds, "MEDIA DESCRIPTOR");
  mds.push_back(1), mds.push_back(3);
  Le(mds, 0, 2);  // a CD
  Le(mds, 1, 2);  // one session
  Zeros(mds, 88 - mds.size());
  Bytes block(24, 0);
  block[10] = 1;  // one entry
  mds = Join(mds, block);
  Bytes entry;
  Le(entry, 0xAA, 2);  // Mode 1
  Zeros(entry, 14);
  Le(entry, sectorSize, 2);
  Zeros(entry, 18);
  Le(entry, 0, 4);  // start
  Zeros(entry, 40);
  mds = Join(mds, entry);
  Le(mds, 0, 4);
  Le(mds, sectors, 4);
  return mds;
}

std::string MediaDescriptor(ImageFolderTest& t, const Bytes& iso, size_t subchannel) {
  t.Put("disc.mdf", RawImage(iso, subchannel));
  t.Put("disc.mds", MdsDescription(SectorsOf(iso), static_cast<uint16_t>(kRaw + subchannel)));
  return "disc.mdf";
}

void Chunk(Bytes& out, std::string_view id, const Bytes& body) {
  Text(out, id);
  Be(out, body.size(), 4);
  out = Join(out, body);
}

// Nero, version 2, written at once: cue, disc-at-once, session and end chunks, then the
// footer with the chunk area's offset.
Bytes NeroAtOnce(const Bytes& iso, uint32_t sectorSize = 2048) {
  Bytes cue;
  for (const auto& [track, index, lba] : std::vector<std::tuple<int, int, int64_t>>{
           {0, 0, -150}, {1, 0, -150}, {1, 1, 0}, {0xAA, 1, int64_t(SectorsOf(iso))}}) {
    cue.push_back(0x41), cue.push_back(uint8_t(track)), cue.push_back(uint8_t(index)),
        cue.push_back(0);
    Be(cue, static_cast<uint32_t>(lba), 4);
  }
  Bytes dao;
  Be(dao, 0, 4);
  Zeros(dao, 14);
  Zeros(dao, 2);
  dao.push_back(1), dao.push_back(1);
  Zeros(dao, 10);
  Be(dao, sectorSize, 4);
  Be(dao, 0x00000001, 4);  // Mode 1, 2048 bytes
  Be(dao, 0, 8);
  Be(dao, 0, 8);
  Be(dao, iso.size(), 8);
  Bytes area;
  Chunk(area, "CUEX", cue);
  Chunk(area, "DAOX", dao);
  Bytes sinf;
  Be(sinf, 1, 4);
  Chunk(area, "SINF", sinf);
  Chunk(area, "END!", {});
  Bytes out = Join(iso, area);
  Text(out, "NER5");
  Be(out, iso.size(), 8);
  return out;
}

// Nero, version 1, written track at once.
Bytes NeroTrackAtOnce(const Bytes& iso) {
  Bytes etn;
  Be(etn, 0, 4);
  Be(etn, iso.size(), 4);
  Be(etn, 0x00000001, 4);
  Be(etn, 0, 4);
  Zeros(etn, 4);
  Bytes area;
  Chunk(area, "ETNF", etn);
  Bytes sinf;
  Be(sinf, 1, 4);
  Chunk(area, "SINF", sinf);
  Chunk(area, "END!", {});
  Bytes out = Join(iso, area);
  Text(out, "NERO");
  Be(out, iso.size(), 4);
  return out;
}

// CDI, version 3.5: the track description after the sectors, found from the end.
Bytes Cdi(const Bytes& sectors, size_t count, uint32_t pregap, uint32_t sizeCode, uint32_t mode) {
  Bytes d;
  Le(d, 1, 2);  // sessions
  Le(d, 1, 2);  // tracks
  Le(d, 0, 4);
  Zeros(d, 24);
  d.push_back(4);
  Text(d, "disc");
  Zeros(d, 19);
  Le(d, 0, 4);
  Zeros(d, 2);
  Le(d, pregap, 4);
  Le(d, count, 4);
  Zeros(d, 6);
  Le(d, mode, 4);
  Zeros(d, 12);
  Le(d, 0, 4);  // start
  Zeros(d, 20);
  Le(d, sizeCode, 4);
  Zeros(d, 29);
  Zeros(d, 5);
  Le(d, 0, 4);
  Zeros(d, 13);
  Bytes out = Join(sectors, d);
  Le(out, 0x80000006, 4);
  Le(out, d.size() + 8, 4);
  return out;
}

Bytes WithHeader(size_t size, std::string_view magic, size_t at, const Bytes& body) {
  Bytes out(size, 0);
  std::copy(magic.begin(), magic.end(), out.begin() + static_cast<ptrdiff_t>(at));
  return Join(out, body);
}

struct Container {
  const char* name;
  Wrapper wrap;
};

const Container kContainers[] = {
    {"iso",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("disc.iso", iso);
       return std::string("disc.iso");
     }},
    {"bin/cue mode1/2352",
     [](ImageFolderTest& t, const Bytes& iso) { return Cue(t, RawImage(iso), "MODE1/2352"); }},
    {"bin/cue mode1/2048",
     [](ImageFolderTest& t, const Bytes& iso) { return Cue(t, iso, "MODE1/2048"); }},
    {"bin/cue mode2/2336",
     [](ImageFolderTest& t, const Bytes& iso) { return Cue(t, Mode2Image(iso), "MODE2/2336"); }},
    {"bin without cue",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("raw.bin", RawImage(iso));
       return std::string("raw.bin");
     }},
    {"clonecd", CloneCD},
    {"media descriptor",
     [](ImageFolderTest& t, const Bytes& iso) { return MediaDescriptor(t, iso, 0); }},
    {"media descriptor with sub-channel",
     [](ImageFolderTest& t, const Bytes& iso) { return MediaDescriptor(t, iso, 96); }},
    {"nero at once",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("disc.nrg", NeroAtOnce(iso));
       return std::string("disc.nrg");
     }},
    {"nero track at once",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("disc.nrg", NeroTrackAtOnce(iso));
       return std::string("disc.nrg");
     }},
    {"cdi plain",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("disc.cdi", Cdi(iso, SectorsOf(iso), 0, 0, 1));
       return std::string("disc.cdi");
     }},
    {"cdi raw with stored pre-gap",
     [](ImageFolderTest& t, const Bytes& iso) {
       const Bytes data = Join(Bytes(150 * kRaw, 0x5A), RawImage(iso));
       t.Put("disc.cdi", Cdi(data, SectorsOf(iso), 150, 2, 1));
       return std::string("disc.cdi");
     }},
    {"gi",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("disc.gi",
             WithHeader(152, std::string_view("\x00\x00\x22\x22\x22\x22\x2A", 7), 96, iso));
       return std::string("disc.gi");
     }},
    {"pdi plain",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("disc.pdi", WithHeader(304, "TTAFMPVOBCDIMG\x01", 0, iso));
       return std::string("disc.pdi");
     }},
    {"pdi raw",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("disc.pdi", WithHeader(304, "TTAFMPVOBCDIMG\x01", 0, RawImage(iso)));
       return std::string("disc.pdi");
     }},
    {"dmg",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("disc.dmg", RawImage(iso));
       return std::string("disc.dmg");
     }},
    {"b5i plain",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("disc.b5i", iso);
       return std::string("disc.b5i");
     }},
    {"b6i raw",
     [](ImageFolderTest& t, const Bytes& iso) {
       t.Put("disc.b6i", RawImage(iso));
       return std::string("disc.b6i");
     }},
};

// Channel `c` (0 for P, 1 for Q, ...) of a raw P-W sub-channel: bit i of it is bit 7 - c of
// byte i.
Bytes ChannelOf(std::span<const uint8_t> raw, int c) {
  Bytes out(12, 0);
  for (size_t i = 0; i < 96; ++i) {
    if (raw[i] & (0x80 >> c)) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  return out;
}

uint8_t Bcd(size_t v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); }

class ImageReaderTest : public ImageFolderTest {
 protected:
  // Removes the images of the previous container, so that no description is left beside
  // the next one.
  void Clean() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      if (entry.is_regular_file() && entry.path().filename() != "made.iso") {
        std::filesystem::remove(entry.path());
      }
    }
  }
  // Every 2048-byte sector of the image, read in runs of up to 27 sectors.
  static Bytes ReadAll(VDImageDevice& reader, size_t sectors, bool& ok) {
    Bytes out(sectors * kUser);
    ok = true;
    for (size_t at = 0; at < sectors && ok; at += 27) {
      const auto n = static_cast<uint16_t>(std::min<size_t>(27, sectors - at));
      ok =
          reader.Read10(static_cast<int32_t>(at), n, std::span(out).subspan(at * kUser, n * kUser));
    }
    return out;
  }
};

TEST_F(ImageReaderTest, EveryContainerReadsBackTheSameSectors) {
  const Bytes iso = MakeIso();
  for (const auto& container : kContainers) {
    SCOPED_TRACE(container.name);
    const std::string name = container.wrap(*this, iso);
    std::unique_ptr<VDImageDevice> opened;
    try {
      opened = std::make_unique<VDImageDevice>(Host(name), false);
    } catch (const KException& e) {
      ADD_FAILURE() << "not opened: " << e.Code();
      Clean();
      continue;
    }
    VDImageDevice& reader = *opened;
    Capacity capacity;
    ASSERT_TRUE(reader.ReadCapacity(capacity));
    EXPECT_EQ(capacity.lastBlock, SectorsOf(iso) - 1);
    bool ok = false;
    EXPECT_TRUE(ReadAll(reader, SectorsOf(iso), ok) == iso);
    EXPECT_TRUE(ok);
    std::vector<uint8_t> beyond(2 * kUser, 0xEE);
    // The last sector reads; a read that runs past it is refused and leaves zeros.
    EXPECT_TRUE(reader.Read10(static_cast<int32_t>(SectorsOf(iso) - 1), 1, beyond));
    EXPECT_FALSE(reader.Read10(static_cast<int32_t>(SectorsOf(iso) - 1), 2, beyond));
    EXPECT_EQ(SenseToResultCode(reader.GetSenseCode()), 281);
    EXPECT_TRUE(std::all_of(beyond.begin(), beyond.end(), [](uint8_t b) { return b == 0; }));
    Clean();
  }
}

// Cut short, or with the description's numbers spoilt, every container gives an error code:
// at creation, or as a failed read; never a crash or a read outside the file.
TEST_F(ImageReaderTest, TruncatedOrCorruptedContainersFailCleanly) {
  const Bytes iso = MakeIso();
  std::mt19937 random(11);
  for (const auto& container : kContainers) {
    SCOPED_TRACE(container.name);
    Clean();
    for (int variant = 0; variant < 24; ++variant) {
      const std::string name = container.wrap(*this, iso);
      // Variant 0 cuts the image file, the others spoil bytes of its description: of the
      // side file when there is one, else of its first and last kilobytes.
      std::string target = name;
      for (const char* side : {"ccd", "mds", "cue"}) {
        const std::string sibling = name.substr(0, name.rfind('.') + 1) + side;
        if (Exists(sibling)) target = sibling;
      }
      Bytes bytes = Get(variant == 0 ? name : target);
      if (variant == 0) {
        bytes.resize(bytes.size() / 2 + 1000);
      } else {
        const size_t span = std::min<size_t>(bytes.size(), 1024);
        for (int k = 0; k < 4; ++k) {
          const size_t at = random() % 2 ? random() % span : bytes.size() - 1 - random() % span;
          bytes[at] = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
        }
      }
      Put(variant == 0 ? name : target, bytes);
      try {
        VDImageDevice reader(Host(name), false);
        bool ok = false;
        ReadAll(reader, SectorsOf(iso) + 1, ok);
        if (variant == 0) {
          EXPECT_FALSE(ok);
        }
        if (!ok) {
          EXPECT_NE(SenseToResultCode(reader.GetSenseCode()), VX_OK);
        }
      } catch (const KException& e) {
        EXPECT_NE(e.Code(), VX_OK);
      }
    }
  }
}

struct BadContainer {
  const char* name;
  std::function<void(ImageFolderTest&, const Bytes&)> make;
  std::string open;
};

// Numbers that point outside the file, or that would divide by zero, are refused as an
// invalid format before anything is read with them.
TEST_F(ImageReaderTest, DescriptionsThatDoNotFitTheFileAreInvalidFormat) {
  const Bytes source = MakeIso();
  const BadContainer cases[] = {
      {"nero footer beyond the file",
       [](ImageFolderTest& t, const Bytes& iso) {
         Bytes nrg = NeroAtOnce(iso);
         for (int i = 0; i < 8; ++i) nrg[nrg.size() - 8 + i] = 0x7F;
         t.Put("d.nrg", nrg);
       },
       "d.nrg"},
      {"nero sector size 0",
       [](ImageFolderTest& t, const Bytes& iso) { t.Put("d.nrg", NeroAtOnce(iso, 0)); }, "d.nrg"},
      {"nero track end beyond the file",
       [](ImageFolderTest& t, const Bytes& iso) {
         Bytes nrg = NeroAtOnce(iso);
         const size_t end = iso.size() + 8 + 32 + 8 + 22 + 34;  // the DAO entry's end offset
         for (int i = 0; i < 8; ++i) nrg[end + i] = 0x40;
         t.Put("d.nrg", nrg);
       },
       "d.nrg"},
      {"cdi description offset beyond the file",
       [](ImageFolderTest& t, const Bytes& iso) {
         Bytes cdi = Cdi(iso, SectorsOf(iso), 0, 0, 1);
         cdi[cdi.size() - 1] = 0x7F;
         t.Put("d.cdi", cdi);
       },
       "d.cdi"},
      {"cdi track longer than the file",
       [](ImageFolderTest& t, const Bytes& iso) {
         t.Put("d.cdi", Cdi(iso, SectorsOf(iso) * 4, 0, 0, 1));
       },
       "d.cdi"},
      {"media descriptor with 65535 sessions",
       [](ImageFolderTest& t, const Bytes& iso) {
         t.Put("d.mdf", RawImage(iso));
         Bytes mds = MdsDescription(SectorsOf(iso), kRaw);
         mds[20] = mds[21] = 0xFF;
         t.Put("d.mds", mds);
       },
       "d.mdf"},
      {"media descriptor track longer than the file",
       [](ImageFolderTest& t, const Bytes& iso) {
         t.Put("d.mdf", RawImage(iso));
         t.Put("d.mds", MdsDescription(SectorsOf(iso) + 1, kRaw));
       },
       "d.mdf"},
      {"clonecd lead-out beyond the file",
       [](ImageFolderTest& t, const Bytes& image) {
         CloneCD(t, image);
         Bytes img = t.Get("disc.img");
         img.resize(10 * kRaw);
         t.Put("disc.img", img);
       },
       "disc.img"},
      {"clonecd track in session 0",
       [](ImageFolderTest& t, const Bytes& image) {
         CloneCD(t, image);
         std::string ccd;
         for (const uint8_t c : t.Get("disc.ccd")) ccd += static_cast<char>(c);
         ccd.replace(ccd.find("Session=1\r\nPoint=0x01"), 9, "Session=0");
         t.PutText("disc.ccd", ccd);
       },
       "disc.img"},
      {"cue sheet of 100 tracks",
       [](ImageFolderTest& t, const Bytes&) {
         t.Put("many.bin", Bytes(100 * kRaw, 0));
         std::string sheet = "FILE \"many.bin\" BINARY\n";
         for (int i = 0; i < 100; ++i) {
           char time[16];
           std::snprintf(time, sizeof time, "00:%02d:%02d", i / 75, i % 75);
           sheet += "TRACK " + std::to_string(i + 1) + " AUDIO\nINDEX 01 " + time + "\n";
         }
         t.PutText("many.cue", sheet);
       },
       "many.bin"},
      {"cue sheet of one file per track",
       [](ImageFolderTest& t, const Bytes& iso) {
         t.Put("one.bin", iso);
         t.Put("two.bin", Bytes(300 * kRaw, 0));
         t.PutText("one.cue",
                   "FILE \"one.bin\" BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n"
                   "FILE \"two.bin\" BINARY\n TRACK 02 AUDIO\n  INDEX 01 00:00:00\n");
       },
       "one.bin"},
      {"gi without its mark",
       [](ImageFolderTest& t, const Bytes& iso) { t.Put("d.gi", WithHeader(152, "", 0, iso)); },
       "d.gi"},
      {"unknown extension", [](ImageFolderTest& t, const Bytes& iso) { t.Put("d.xyz", iso); },
       "d.xyz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(*this, source);
    try {
      VDImageDevice reader(Host(c.open), false);
      ADD_FAILURE() << "opened";
    } catch (const KException& e) {
      EXPECT_EQ(e.Code(), VX_INVALID_FORMAT);
    }
  }
  try {
    VDImageDevice reader(Host("missing.iso"), false);
    ADD_FAILURE() << "opened";
  } catch (const KException& e) {
    EXPECT_EQ(e.Code(), VX_FILE_NOT_OPENED);
  }
}

TEST_F(ImageReaderTest, AShortReadFailsInsteadOfSucceeding) {
  const Bytes iso = MakeIso();
  Put("disc.iso", iso);
  VDImageDevice reader(Host("disc.iso"), false);
  std::filesystem::resize_file(dir_ / "disc.iso", 20 * kUser + 100);
  std::vector<uint8_t> buffer(4 * kUser);
  EXPECT_TRUE(reader.Read10(16, 4, buffer));
  EXPECT_FALSE(reader.Read10(19, 2, buffer));
  EXPECT_EQ(reader.GetSenseCode().asc, 0x11);
  EXPECT_FALSE(reader.Read10(40, 1, buffer));
  EXPECT_NE(SenseToResultCode(reader.GetSenseCode()), VX_OK);
}

TEST_F(ImageReaderTest, NeitherWritingNorBlankingTouchesTheSource) {
  const Bytes iso = MakeIso();
  Put("disc.iso", iso);
  for (const bool newImage : {false, true}) {
    VDImageDevice reader(Host("disc.iso"), newImage);
    const std::vector<uint8_t> sector(kUser, 0xAB);
    EXPECT_FALSE(reader.Write10(0, 1, sector));
    EXPECT_EQ(SenseToResultCode(reader.GetSenseCode()), 281);
    EXPECT_FALSE(reader.Blank(0));
    WriteParametersPage page{};
    reader.GetWriteParams(page);
    EXPECT_FALSE(reader.SetWriteParams(page));
    EXPECT_TRUE(Get("disc.iso") == iso);
  }
}

// Track 1: 100 data sectors of 2048 bytes; track 2: audio after a pre-gap of 150 sectors,
// then 50 audio sectors of its own. One BIN of mixed sector sizes: positions are sectors of
// each track's own size. A PREGAP the BIN does not hold moves disc addresses, not file bytes;
// a stored one (INDEX 00) is the audio track's own sectors, at its size.
TEST_F(ImageReaderTest, APregapIsTheTracksOwnWhetherStoredOrNot) {
  const struct {
    const char* name;
    const char* track2;  // the second track's lines
    uint8_t gapFill;     // what the stored gap holds; 0: not stored
  } cases[] = {
      {"unstored", " TRACK 02 AUDIO\n  PREGAP 00:02:00\n  INDEX 01 00:01:25\n", 0},
      {"stored", " TRACK 02 AUDIO\n  INDEX 00 00:01:25\n  INDEX 01 00:03:25\n", 0x77},
  };
  Bytes audio(50 * kRaw);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i / kRaw);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes gap(c.gapFill != 0 ? 150 * kRaw : 0, c.gapFill);
    const std::string name = std::string(c.name) + ".bin";
    Put(name, Join(Join(Bytes(100 * kUser, 0x11), gap), audio));
    PutText(std::string(c.name) + ".cue",
            "FILE \"" + name + "\" BINARY\n TRACK 01 MODE1/2048\n  INDEX 01 00:00:00\n" + c.track2);
    VDImageDevice reader(Host(name), false);
    TrackInformation one{}, two{};
    ASSERT_TRUE(reader.ReadTrackInformation(1, one, 1));
    ASSERT_TRUE(reader.ReadTrackInformation(2, two, 1));
    EXPECT_EQ(one.trackStart, 0u);
    EXPECT_EQ(one.trackSize, 100u);
    EXPECT_EQ(two.trackStart, 250u);  // 100 sectors of track 1, then the 150 of the pre-gap
    EXPECT_EQ(two.trackSize, 50u);
    EXPECT_FALSE(two.IsData());
    std::vector<uint8_t> slot(2 * kRaw, 0xEE);
    ASSERT_TRUE(reader.ReadCD(250, 2, 0xF8, 0, slot));
    EXPECT_TRUE(std::equal(slot.begin(), slot.end(), audio.begin()));
    for (const int32_t inGap : {100, 200}) {  // silence, or the stored sectors as they are
      ASSERT_TRUE(reader.ReadCD(inGap, 1, 0xF8, 0, slot));
      EXPECT_TRUE(std::all_of(slot.begin(), slot.begin() + kRaw,
                              [&](uint8_t b) { return b == c.gapFill; }));
    }
    std::vector<uint8_t> user(kUser);
    ASSERT_TRUE(reader.Read10(99, 1, user));
    EXPECT_TRUE(std::all_of(user.begin(), user.end(), [](uint8_t b) { return b == 0x11; }));
    std::vector<uint32_t> indexes;
    EXPECT_EQ(reader.GetTrackIndexes(2, indexes), 0);
    EXPECT_EQ(indexes, (std::vector<uint32_t>{100, 250}));
    uint32_t count = 0;
    EXPECT_EQ(reader.GetTrackIndexCount(1, count), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(reader.GetTrackIndexCount(3, count), 1);
  }
}

// A raw copy of a disc whose pre-gaps the image does not hold is still a stream of valid CD
// sectors: a pre-gap of a data track reads as zero sectors of the track's mode, with sync,
// header and EDC/ECC, and its sub-channel says index 0, counting down to the track.
TEST_F(ImageReaderTest, AnUnstoredPregapReadsAsTheSectorsADriveGives) {
  // Track 1: 30 audio sectors; track 2: Mode 1 after a PREGAP of 2 seconds, 20 sectors;
  // track 3: Mode 2 after a PREGAP of 1 second, 10 sectors.
  const Bytes mode1(20 * kUser, 0x22);
  Bytes mode2;
  for (size_t i = 0; i < 10; ++i) {
    std::array<uint8_t, kRaw> sector{};
    sector[18] = sector[22] = 0x08;
    std::fill(sector.begin() + 24, sector.begin() + 24 + kUser, uint8_t{0x33});
    SectorCodec::EncodeMode2Form1Sector(sector, MSFTime(static_cast<int32_t>(275 + i), 150), true,
                                        true);
    mode2.insert(mode2.end(), sector.begin(), sector.end());
  }
  Put("gaps.bin", Join(Join(Bytes(30 * kRaw, 0x11), mode1), mode2));
  PutText("gaps.cue",
          "FILE \"gaps.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
          " TRACK 02 MODE1/2048\n  PREGAP 00:02:00\n  INDEX 01 00:00:30\n"
          " TRACK 03 MODE2/2352\n  PREGAP 00:01:00\n  INDEX 01 00:00:50\n");
  VDImageDevice reader(Host("gaps.bin"), false);
  ASSERT_EQ(reader.GetLayout().tracks.size(), 3u);
  EXPECT_EQ(reader.GetLayout().tracks[1].start, 180u);
  EXPECT_EQ(reader.GetLayout().tracks[2].start, 275u);
  const struct {
    uint32_t first, end;  // the pre-gap
    uint8_t track, mode;
  } gaps[] = {{30, 180, 2, 1}, {200, 275, 3, 2}};

  DiscReader disc(&reader, 0, 285, 2448, ReadErrorParams{}, nullptr);
  Bytes all(285 * 2448);
  for (uint32_t at = 0, read = 0; at < 285; at += read) {
    ASSERT_TRUE(
        disc.Read(std::span(all).subspan(size_t{at} * 2448), disc.MaxSectorsPerRead(), read));
    ASSERT_GT(read, 0u);
  }
  const Bytes sync{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  for (const auto& gap : gaps) {
    for (uint32_t lba = gap.first; lba < gap.end; ++lba) {
      SCOPED_TRACE(lba);
      const auto sector = std::span(all).subspan(size_t{lba} * 2448, kRaw);
      ASSERT_TRUE(std::equal(sync.begin(), sync.end(), sector.begin()));
      const MSFTime at(static_cast<int32_t>(lba), 150);
      EXPECT_EQ(sector[12], Bcd(at.minute));
      EXPECT_EQ(sector[13], Bcd(at.second));
      EXPECT_EQ(sector[14], Bcd(at.frame));
      ASSERT_EQ(sector[15], gap.mode);
      const size_t user = gap.mode == 1 ? 16 : 24;
      EXPECT_TRUE(std::all_of(sector.begin() + 16, sector.begin() + user + kUser,
                              [](uint8_t b) { return b == 0; }));
      if (gap.mode == 1) {
        EXPECT_TRUE(ecma130::EdcHolds(sector, 0, 2064) && ecma130::ParityHolds(sector));
      } else {
        Bytes zeroHeader(sector.begin(), sector.end());
        std::fill_n(zeroHeader.begin() + 12, 4, uint8_t{0});
        EXPECT_TRUE(ecma130::EdcHolds(sector, 16, 2072) && ecma130::ParityHolds(zeroHeader));
      }
      // P set; Q: the track, index 0, the time left to its index 1.
      const auto sub = std::span(all).subspan(size_t{lba} * 2448 + kRaw, 96);
      EXPECT_EQ(ChannelOf(sub, 0), Bytes(12, 0xFF));
      const Bytes q = ChannelOf(sub, 1);
      const uint32_t left = gap.end - lba;
      EXPECT_EQ(Bytes(q.begin(), q.begin() + 10),
                (Bytes{0x41, Bcd(gap.track), 0x00, 0x00, Bcd(left / 75), Bcd(left % 75), 0x00,
                       Bcd(at.minute), Bcd(at.second), Bcd(at.frame)}));
      EXPECT_TRUE(ecma130::QCrcHolds(q));
    }
  }
  // The stored sectors around the pre-gaps come from the file as they are.
  EXPECT_TRUE(std::all_of(all.begin() + 29 * 2448, all.begin() + 29 * 2448 + kRaw,
                          [](uint8_t b) { return b == 0x11; }));
  EXPECT_EQ(all[180 * 2448 + 16], 0x22);
  EXPECT_TRUE(std::equal(mode2.begin(), mode2.begin() + kRaw, all.begin() + 275 * 2448));
}

TEST_F(ImageReaderTest, LaterSessionsKeepTheirRealStarts) {
  const Bytes iso = MakeIso();
  const size_t n = SectorsOf(iso);
  // Two sessions of the same sectors; the second starts after the first one's lead-out,
  // lead-in and pre-gap, as on a disc.
  const size_t second = n + 11400;
  Put("two.img", Join(RawImage(iso), RawImage(iso)));
  const auto entry = [](int session, const std::string& point, size_t lba) {
    return "[Entry]\r\nSession=" + std::to_string(session) + "\r\nPoint=" + point +
           "\r\nPLBA=" + std::to_string(lba) + "\r\n";
  };
  PutText("two.ccd", "[CloneCD]\r\nVersion=3\r\n[Disc]\r\nSessions=2\r\n" + entry(1, "0xa2", n) +
                         entry(1, "0x01", 0) + entry(2, "0xa2", second + n) +
                         entry(2, "0x02", second) +
                         "[TRACK 1]\r\nMODE=1\r\nINDEX 1=0\r\n[TRACK 2]\r\nMODE=1\r\nINDEX 1=" +
                         std::to_string(second) + "\r\n");
  VDImageDevice reader(Host("two.img"), false);
  TrackInformation two{};
  ASSERT_TRUE(reader.ReadTrackInformation(2, two, 1));
  EXPECT_EQ(two.trackStart, second);
  EXPECT_EQ(two.Session(), 2);
  DiscStatusBlock disc{};
  ASSERT_TRUE(reader.ReadDiscInformation(disc));
  EXPECT_EQ(disc.Sessions(), 2);
  std::vector<uint8_t> sector(kUser);
  ASSERT_TRUE(reader.Read10(static_cast<int32_t>(second + 16), 1, sector));
  EXPECT_TRUE(std::equal(sector.begin(), sector.end(), iso.begin() + 16 * kUser));
  EXPECT_FALSE(reader.Read10(static_cast<int32_t>(n + 10), 1, sector));  // between sessions
  std::vector<uint8_t> toc(12);
  ASSERT_TRUE(reader.ReadTOC(1, toc, 0, false, 0));
  EXPECT_EQ(toc[3], 2);  // last session
  EXPECT_EQ(toc[6], 2);  // its first track
  EXPECT_EQ(uint32_t(toc[8]) << 24 | toc[9] << 16 | toc[10] << 8 | toc[11], second);
}

TEST_F(ImageReaderTest, RawReadsCarryTheDiscAddressAndNoShift) {
  const Bytes source = MakeIso();
  const struct {
    const char* name;
    Wrapper wrap;
  } cases[] = {
      {"plain sectors",
       [](ImageFolderTest& t, const Bytes& iso) {
         t.Put("d.iso", iso);
         return std::string("d.iso");
       }},
      {"2448-byte sectors",
       [](ImageFolderTest& t, const Bytes& iso) { return MediaDescriptor(t, iso, 96); }},
      {"2336-byte sectors",
       [](ImageFolderTest& t, const Bytes& iso) { return Cue(t, Mode2Image(iso), "MODE2/2336"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VDImageDevice reader(Host(c.wrap(*this, source)), false);
    for (const size_t lba : {size_t{0}, size_t{17}}) {
      std::vector<uint8_t> raw(kRaw);
      ASSERT_TRUE(reader.ReadCD(static_cast<int32_t>(lba), 1, 0xF8, 0, raw));
      // Sector 0 is at 00:02:00 (BCD in the header).
      const MSFTime at(static_cast<int32_t>(lba), 150);
      EXPECT_EQ(raw[12], at.minute);
      EXPECT_EQ(raw[13], (at.second / 10) << 4 | at.second % 10);
      EXPECT_EQ(raw[14], (at.frame / 10) << 4 | at.frame % 10);
      const size_t user = raw[15] == 1 ? 16 : 24;
      EXPECT_TRUE(std::equal(source.begin() + lba * kUser, source.begin() + (lba + 1) * kUser,
                             raw.begin() + user));
      if (raw[15] == 1) {
        EXPECT_TRUE(raw == RawMode1(source, lba));
      }
    }
  }
}

// A 2448-byte read through the disc reader: each sector's 2352 bytes, then its 96 sub-channel
// bytes; the sub-channel as the image stores it, after each sector or in a file of its own,
// else the position of the sector. READ CD's other selections give the same sub-channel in
// their forms.
TEST_F(ImageReaderTest, RawReadsCarryTheSubChannelAfterEachSector) {
  const Bytes iso = MakeIso();
  const size_t n = SectorsOf(iso);
  // What a sub-channel file of the CloneCD image holds for a sector: the eight channels one
  // after another, 12 bytes each.
  const auto channels = [](size_t lba) {
    Bytes out(96);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(lba * 5 + i * 3);
    return out;
  };
  const struct {
    const char* name;
    std::function<std::string()> make;
    std::function<void(size_t lba, std::span<const uint8_t> raw)> check;
  } cases[] = {
      {"no sub-channel stored",
       [&] {
         Put("d.iso", iso);
         return std::string("d.iso");
       },
       [](size_t lba, std::span<const uint8_t> raw) {
         // Track 1, index 1, data; the time from the track's start, then the address.
         const MSFTime at(static_cast<int32_t>(lba), 150);
         const Bytes q = ChannelOf(raw, 1);
         EXPECT_EQ(Bytes(q.begin(), q.begin() + 10),
                   (Bytes{0x41, 0x01, 0x01, 0x00, Bcd(lba / 75), Bcd(lba % 75), 0x00,
                          Bcd(at.minute), Bcd(at.second), Bcd(at.frame)}));
         EXPECT_TRUE(ecma130::QCrcHolds(q));
         EXPECT_EQ(ChannelOf(raw, 0), Bytes(12, 0));  // P: no pause
         EXPECT_TRUE(
             std::all_of(raw.begin(), raw.end(), [](uint8_t b) { return (b & 0x3F) == 0; }));
       }},
      {"96 bytes after each sector",
       [&] {
         Bytes mdf;
         for (size_t lba = 0; lba < n; ++lba) {
           mdf = Join(mdf, RawMode1(iso, lba));
           for (size_t i = 0; i < 96; ++i) mdf.push_back(static_cast<uint8_t>(lba + 7 * i));
         }
         Put("d.mdf", mdf);
         Put("d.mds", MdsDescription(n, 2448));
         return std::string("d.mdf");
       },
       [](size_t lba, std::span<const uint8_t> raw) {
         for (size_t i = 0; i < 96; ++i) {
           ASSERT_EQ(raw[i], static_cast<uint8_t>(lba + 7 * i)) << i;
         }
       }},
      {"a sub-channel file",
       [&] {
         const std::string name = CloneCD(*this, iso);
         Bytes sub;
         for (size_t lba = 0; lba < n; ++lba) sub = Join(sub, channels(lba));
         Put("disc.sub", sub);
         return name;
       },
       [&](size_t lba, std::span<const uint8_t> raw) {
         const Bytes stored = channels(lba);
         for (int c = 0; c < 8; ++c) {
           EXPECT_EQ(ChannelOf(raw, c),
                     Bytes(stored.begin() + 12 * c, stored.begin() + 12 * c + 12))
               << "channel " << c;
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VDImageDevice reader(Host(c.make()), false);
    DiscReader disc(&reader, 0, static_cast<uint32_t>(n), 2448, ReadErrorParams{}, nullptr);
    Bytes buffer(size_t{disc.MaxSectorsPerRead()} * 2448);
    size_t lba = 0;
    for (uint32_t read = 0; disc.Read(buffer, disc.MaxSectorsPerRead(), read) && read > 0;) {
      for (uint32_t i = 0; i < read; ++i, ++lba) {
        const auto sector = std::span(buffer).subspan(size_t{i} * 2448, 2448);
        ASSERT_TRUE(std::equal(sector.begin(), sector.begin() + kRaw, RawMode1(iso, lba).begin()))
            << lba;
        c.check(lba, sector.subspan(kRaw));
      }
    }
    EXPECT_EQ(lba, n);

    // The same sub-channel as a formatted Q frame, as R-W symbols, and alone.
    Bytes raw(2448), q(kRaw + 16), rw(kRaw + 96), alone(16);
    ASSERT_TRUE(reader.ReadCD(17, 1, 0xF8, 1, raw));
    ASSERT_TRUE(reader.ReadCD(17, 1, 0xF8, 2, q));
    ASSERT_TRUE(reader.ReadCD(17, 1, 0xF8, 4, rw));
    ASSERT_TRUE(reader.ReadCD(17, 1, 0x00, 2, alone));
    Bytes frame = ChannelOf(std::span(raw).subspan(kRaw), 1);
    frame.resize(16, 0);
    EXPECT_EQ(Bytes(q.begin() + kRaw, q.end()), frame);
    EXPECT_EQ(alone, frame);
    for (size_t i = 0; i < 96; ++i) EXPECT_EQ(rw[kRaw + i], raw[kRaw + i] & 0x3F) << i;
    EXPECT_TRUE(std::equal(q.begin(), q.begin() + kRaw, raw.begin()));
    // A selection that MMC reserves.
    EXPECT_FALSE(reader.ReadCD(17, 1, 0xF8, 3, raw));
    EXPECT_EQ(reader.GetSenseCode().key, 5);
    EXPECT_EQ(reader.GetSenseCode().asc, 0x24);
    Clean();
  }
}

TEST_F(ImageReaderTest, TheTableOfContentsSaysOnlyWhatItFilled) {
  Bytes bin(30 * kUser, 1);
  Put("t.bin", Join(bin, Bytes(20 * kRaw, 2)));
  PutText("t.cue",
          "FILE \"t.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 "
          "00:00:30\n");
  VDImageDevice reader(Host("t.bin"), false);
  std::vector<uint8_t> toc(64, 0xEE);
  ASSERT_TRUE(reader.ReadTOC(0, toc, 0, false, 0));
  EXPECT_EQ(toc[0] << 8 | toc[1], 2 + 3 * 8);  // two tracks and the lead-out
  EXPECT_EQ(toc[2], 1);
  EXPECT_EQ(toc[3], 2);
  EXPECT_EQ(toc[4 + 8 + 2], 2);
  EXPECT_EQ(toc[4 + 8 + 7], 30);  // track 2 at sector 30
  EXPECT_EQ(toc[4 + 16 + 2], 0xAA);
  EXPECT_EQ(toc[4 + 16 + 7], 50);
  EXPECT_EQ(toc[4 + 24], 0xEE);  // nothing beyond
  std::vector<uint8_t> small(14, 0xEE);
  ASSERT_TRUE(reader.ReadTOC(0, small, 0, false, 0));
  EXPECT_EQ(small[0] << 8 | small[1], 2 + 8);  // one whole descriptor fits
  EXPECT_EQ(small[13], 0xEE);
  EXPECT_FALSE(reader.ReadTOC(2, toc, 0, false, 0));
  EXPECT_EQ(reader.GetSenseCode().asc, 0x24);
}

TEST_F(ImageReaderTest, AFinishedDiscHasNoRoomLeft) {
  const Bytes iso = MakeIso();
  Put("disc.iso", iso);
  VDImageDevice reader(Host("disc.iso"), false);
  EXPECT_EQ(reader.GetMediumType(), 2);  // CD-R: up to 700 MiB
  DiscStatusBlock disc{};
  ASSERT_TRUE(reader.ReadDiscInformation(disc));
  EXPECT_EQ(disc.DiscStatus(), 2);
  TrackInformation track{};
  ASSERT_TRUE(reader.ReadTrackInformation(1, track, 1));
  EXPECT_FALSE(track.NextWritableAddressValid());
  EXPECT_EQ(track.freeBlocks, 0u);
  ASSERT_TRUE(track.LastRecordedAddressValid());
  EXPECT_EQ(track.lastRecordedAddress, SectorsOf(iso) - 1);
  FormatCapacity capacity;
  ASSERT_TRUE(reader.GetFormatCapacity(capacity));
  EXPECT_EQ(capacity.blocks, SectorsOf(iso));
  EXPECT_EQ(GetMediumFreeSize(reader), 0u);
  EXPECT_EQ(GetMediumUsedSize(reader), SectorsOf(iso));
}

}  // namespace
}  // namespace DrvLib
