// What a strict recorder refuses, and with which sense (MMC-5 Annex F).
#include <functional>

#include "fixture.h"

namespace simtest {
namespace {

// One refusal: on a fresh disc of the given type, setup brings the disc to the state in question
// and act issues the command that must fail with the expected sense. The result of act alone is
// judged.
struct Case {
  const char* name;
  const char* type;
  std::function<void(Mmc&)> setup;
  std::function<Result(Mmc&)> act;
  SenseCode expected;
};

Mmc::WriteParameters Tao(uint8_t trackMode, uint8_t blockType) {
  Mmc::WriteParameters p;
  p.trackMode = trackMode;
  p.dataBlockType = blockType;
  return p;
}

void Nothing(Mmc&) {}

// All are sense key 5, illegal request, followed by ASC and ASCQ. kInvalidField (24/00) points at
// the command block itself, kBadParameter (26/00) at the parameter data sent with it, such as a
// mode page.
const SenseCode kInvalidAddress{5, 0x21, 0x02}, kInvalidField{5, 0x24, 0x00},
    kIllegalMode{5, 0x64, 0x00}, kBadParameter{5, 0x26, 0x00}, kSequence{5, 0x2C, 0x00},
    kIncompatible{5, 0x30, 0x05}, kNotFormatted{5, 0x30, 0x10}, kOutOfRange{5, 0x21, 0x00};

const Case kCases[] = {
    {"write off the next writable address", "cd-r", Nothing,
     [](Mmc& m) { return m.Write(16, 1, 2048, 0); }, kInvalidAddress},
    {"write behind the next writable address", "dvd+r", [](Mmc& m) { m.Write(0, 32, 2048, 1); },
     [](Mmc& m) { return m.Write(16, 16, 2048, 0); }, kInvalidAddress},
    {"write to a closed disc", "dvd+r",
     [](Mmc& m) {
       // Sixteen blocks would put the next writable address at 16, just where the row writes, so
       // it is the closing of the disc that gets the write refused.
       m.Write(0, 16, 2048, 1);
       m.Close(6, 0);
     },
     [](Mmc& m) { return m.Write(16, 16, 2048, 0); }, kInvalidAddress},
    {"write to a pressed disc", "dvd-rom", Nothing, [](Mmc& m) { return m.Write(0, 1, 2048, 0); },
     kIncompatible},
    {"write to an unformatted DVD+RW", "dvd+rw", Nothing,
     [](Mmc& m) { return m.Write(0, 16, 2048, 0); }, kNotFormatted},
    {"write to an unformatted BD-RE", "bd-re", Nothing,
     [](Mmc& m) { return m.Write(0, 32, 2048, 0); }, kNotFormatted},
    {"transfer shorter than the block count", "dvd+r", Nothing,
     [](Mmc& m) { return m.Write(0, 2, Bytes(2048)); }, kInvalidField},
    {"transfer in the wrong block size", "cd-r", [](Mmc& m) { m.SetWriteParameters(Tao(0, 0)); },
     [](Mmc& m) { return m.Write(0, 1, 2048, 0); }, kInvalidField},
    {"audio blocks on a data track", "cd-r", [](Mmc& m) { m.SetWriteParameters(Tao(4, 0)); },
     [](Mmc& m) { return m.Write(0, 1, 2352, 0); }, kIllegalMode},
    {"a track changing its mode", "cd-r",
     [](Mmc& m) {
       // The first block fixes the track's mode. Block type 10 also has 2048 bytes, so the
       // transfer length is right and the mode is the ground for refusal.
       m.Write(0, 1, 2048, 0);
       m.SetWriteParameters(Tao(4, 10));
     },
     [](Mmc& m) { return m.Write(1, 1, 2048, 0); }, kIllegalMode},
    {"form 2 sub-header for a form 1 block type", "cd-r",
     [](Mmc& m) { m.SetWriteParameters(Tao(4, 11)); },
     [](Mmc& m) {
       // Block type 11 is an 8-byte sub-header and 2048 bytes of data, 2056 in all. The submode
       // byte stands at 2 and is repeated at 6; its bit 20h says form 2.
       Bytes block(2056);
       block[2] = block[6] = 0x20;
       return m.Write(0, 1, block);
     },
     kIllegalMode},
    {"session at once without a cue sheet", "cd-r",
     [](Mmc& m) {
       // Write type 2 is session at once, and -150 is where the first pre-gap begins, two seconds
       // of 75 blocks before address 0. The address is therefore right, and the lacking cue sheet
       // is what is refused.
       Mmc::WriteParameters p;
       p.writeType = 2;
       m.SetWriteParameters(p);
     },
     [](Mmc& m) { return m.Write(-150, 1, 2352, 0); }, kSequence},
    {"DVD-R in a block type other than Mode 1", "dvd-r",
     [](Mmc& m) {
       Mmc::WriteParameters p;
       p.writeType = 0;
       m.SetWriteParameters(p);
     },
     [](Mmc& m) {
       // The same write type as in setup; block type 10 is the one difference.
       Mmc::WriteParameters p;
       p.writeType = 0;
       p.dataBlockType = 10;
       return m.SetWriteParameters(p);
     },
     kBadParameter},
    {"packet writing a CD", "cd-r", Nothing,
     [](Mmc& m) {
       Mmc::WriteParameters p;
       p.writeType = 0;
       return m.SetWriteParameters(p);
     },
     kBadParameter},
    {"test write on DVD+R", "dvd+r", Nothing,
     [](Mmc& m) {
       Mmc::WriteParameters p;
       p.testWrite = true;
       return m.SetWriteParameters(p);
     },
     kBadParameter},
    {"closing a session with an open track", "cd-r", [](Mmc& m) { m.Write(0, 10, 2048, 0); },
     [](Mmc& m) { return m.Close(2, 0); }, SenseCode{5, 0x72, 0x03}},
    {"closing a blank disc's session", "dvd+r", Nothing, [](Mmc& m) { return m.Close(2, 0); },
     kSequence},
    {"closing a track that is not there", "cd-r", Nothing, [](Mmc& m) { return m.Close(1, 5); },
     kInvalidField},
    {"reserving a track already written", "dvd-r", [](Mmc& m) { m.Write(0, 16, 2048, 0); },
     [](Mmc& m) { return m.Reserve(64); }, kSequence},
    {"blanking a write-once disc", "cd-r", Nothing, [](Mmc& m) { return m.Blank(0); },
     SenseCode{5, 0x30, 0x00}},
    {"formatting a CD-R", "cd-r", Nothing, [](Mmc& m) { return m.Format(0x00, 1000); },
     SenseCode{5, 0x30, 0x06}},
    {"a format the medium does not take", "dvd+rw", Nothing,
     [](Mmc& m) { return m.Format(0x10, 1000); }, kBadParameter},
    {"reading past what is recorded", "dvd+r", [](Mmc& m) { m.Write(0, 16, 2048, 1); },
     [](Mmc& m) { return m.Read(16, 1); }, kOutOfRange},
    {"random write beyond the formatted size", "dvd-ram", Nothing,
     [](Mmc& m) { return m.Write(2236704 - 8, 16, 2048, 0); }, kOutOfRange},
    {"READ CD of more blocks than its buffer holds", "cd-r", [](Mmc& m) { m.Write(0, 1, 2048, 1); },
     [](Mmc& m) {
       // The three length bytes ask for 16777215 blocks, while the buffer has room for 2352 bytes.
       // The expected sense also fixes the order of the checks: one block is recorded, and running
       // past it would be 5/21/00.
       return m.In({0xBE, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x10, 0, 0}, 2352);
     },
     kInvalidField},
    {"unknown operation code", "cd-r", Nothing,
     [](Mmc& m) {
       return m.Run({0xFE, 0, 0, 0, 0, 0});
     },
     SenseCode{5, 0x20, 0x00}},
    {"saved mode pages", "cd-r", Nothing,
     [](Mmc& m) {
       // The top two bits of C5h are 3, which asks for saved values; the page itself is 05h.
       return m.In({0x5A, 0, 0xC5, 0, 0, 0, 0, 0x10, 0, 0}, 4096);
     },
     SenseCode{5, 0x39, 0x00}},
    {"mode page the drive does not have", "cd-r", Nothing,
     [](Mmc& m) {
       return m.In({0x5A, 0, 0x0E, 0, 0, 0, 0, 0x10, 0, 0}, 4096);
     },
     kInvalidField},
    {"ATIP of a DVD", "dvd+r", Nothing, [](Mmc& m) { return m.ReadTocFormat(4); }, kInvalidField},
    {"TOC of a blank disc", "cd-r", Nothing, [](Mmc& m) { return m.ReadTocFormat(0); },
     kInvalidField},
    {"DVD structure of a CD", "cd-r", Nothing,
     [](Mmc& m) {
       return m.In({0xAD, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x04, 0, 0}, 2052);
     },
     SenseCode{5, 0x30, 0x02}},
    {"event status without polling", "cd-r", Nothing,
     [](Mmc& m) {
       // Bit 0 of byte 1 is the polled bit; left clear, it asks for asynchronous notification.
       return m.In({0x4A, 0, 0, 0, 0x10, 0, 0, 0, 8, 0}, 8);
     },
     kInvalidField},
};

TEST(Refusals, StrictAsARealDrive) {
  for (const auto& c : kCases) {
    const bool pressed = std::string(c.type) == "dvd-rom";
    // Made anew for each row, since the rows count on an untouched disc.
    DriveFolder folder(
        std::string("[disc]\ntype = ") + c.type + "\n" + (pressed ? "image = a.iso\n" : ""),
        "refusal");
    // The image must be there before Open, because drive.ini already names it.
    if (pressed) MakeImage(folder.path() + "/a.iso", 32);
    auto device = folder.Open();
    ASSERT_TRUE(device) << c.name;
    Mmc mmc(*device);
    c.setup(mmc);
    const auto r = c.act(mmc);
    EXPECT_EQ(r.sense(), c.expected) << c.name;
    EXPECT_EQ(r.reply.status, 2) << c.name;
  }
}

}  // namespace
}  // namespace simtest
