/*
 * Gives the simulator tests a drive to talk to and the means to check its answers. A folder object
 * writes drive.ini and opens a device on it; the command helpers then build a command block, pass
 * it through one common function to the device and return the reply together with the data. The
 * readers on top of them decode big-endian replies into structs, and record a test failure when
 * the command itself fails. A fake clock is installed for the whole test program, so simulated
 * delays cost no real time. The rest builds test data, such as address-dependent blocks, CD-Text
 * packs and subchannel frames with their CRCs.
 */
#include "fixture.h"

#include <atomic>
#include <fstream>

#include "platform/clock.h"
#include "simulator/simulator.h"

namespace simtest {

namespace {
// Every wait of the drive goes through the clock: the tests run on a fake one, which they move
// on where they want time to pass.
class FakeClockEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { platform::SetClock(&clock_); }
  // The clock is a member of this object, so the global pointer to it has to be dropped before the
  // environment is destroyed.
  void TearDown() override { platform::SetClock(nullptr); }

 private:
  platform::FakeClock clock_;
};
// The initializer runs before main, which registers the environment ahead of the first test.
// GoogleTest takes ownership and deletes it; the variable exists just to make the call happen.
const auto* const kFakeClock = ::testing::AddGlobalTestEnvironment(new FakeClockEnvironment);
}  // namespace

namespace fs = std::filesystem;
using platform::scsi::Direction;

// Prints in hexadecimal, so a failed comparison reads like the tables of the standard, for example
// 5/21/02.
std::ostream& operator<<(std::ostream& o, const SenseCode& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%X/%02X/%02X", s.key, s.asc, s.ascq);
  return o << text;
}

// Reads fixed-format sense: the key is the low half of byte 2, the two code bytes are 12 and 13,
// hence the minimum of 14. Without a check condition, or with shorter sense, the result is
// 0/00/00, which equals kGood; use good() to learn whether the command succeeded.
SenseCode Result::sense() const {
  if (!reply.CheckCondition() || reply.senseLength < 14) return {};
  return {static_cast<uint8_t>(reply.sense[2] & 0x0F), reply.sense[12], reply.sense[13]};
}

uint16_t Result::progress() const {
  // REQUEST SENSE succeeds and returns the sense as data, while a failed command carries it in the
  // reply, so both sources are accepted. The conditional yields a temporary, which the const
  // reference keeps alive to the end of the function.
  const auto& s = reply.Good() ? data : Bytes(reply.sense.begin(), reply.sense.begin() + 18);
  if (s.size() < 18 || !(s[15] & 0x80)) return 0;
  return static_cast<uint16_t>(s[16] << 8 | s[17]);
}

// The process id keeps test programs running side by side apart, and the counter does the same for
// several folders in one test, as in loops over cases. An empty name falls back to the running
// test's name.
DriveFolder::DriveFolder(const std::string& ini, const std::string& name) {
  static std::atomic<int> counter{0};
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  path_ = (fs::temp_directory_path() /
           ("simdrive-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
            (name.empty() ? std::string(test ? test->name() : "drive") : name)))
              .string();
  // A process id can come round again, so a folder left by an earlier run that crashed is cleared
  // first.
  fs::remove_all(path_);
  fs::create_directories(path_);
  // The temporary stream closes at the end of this statement, so the settings are on disk before a
  // drive is opened.
  std::ofstream(path_ + "/drive.ini") << ini;
}

// Tests declare the folder before the device, so the device is destroyed first and the folder is
// removed after it.
DriveFolder::~DriveFolder() { fs::remove_all(path_); }

std::unique_ptr<platform::scsi::Device> DriveFolder::Open() const {
  platform::scsi::DriveInfo info;
  info.path = path_;
  info.simulated = true;
  std::string error;
  auto device = platform::simulator::OpenSimulatedDrive(info, &error);
  // A fatal assertion can't be used in a function that returns a value, so a failure is recorded
  // and the null pointer still goes back to the caller.
  EXPECT_TRUE(device) << error;
  return device;
}

namespace {
// SCSI fields are big-endian: 2295104 is 0x00230540 and is stored as 00 23 05 40. The buffer must
// already reach to at + 3.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// Keeps the low 16 bits; higher bits of the value are dropped.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
uint32_t Get32(const Bytes& b, size_t at) {
  // The bytes are widened before shifting, because a byte of 0x80 or more moved up 24 places as a
  // plain int would reach the sign bit.
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
}  // namespace

// Every command helper ends up here. The data is moved into the result before the command is given
// it, because an In command's bytes are later read from r.data.
Result Mmc::Run(const Bytes& cdb, Direction direction, Bytes data) {
  platform::scsi::Command command;
  std::copy(cdb.begin(), cdb.end(), command.cdb.begin());
  command.cdbLength = static_cast<uint8_t>(cdb.size());
  command.direction = direction;
  Result r;
  r.data = std::move(data);
  command.data = r.data;
  r.reply = device_.Execute(command);
  // Cuts the buffer to what the drive really sent, so the size checks in the readers notice a
  // short reply. Outgoing data stays as it was.
  if (direction == Direction::In) r.data.resize(r.reply.transferred);
  return r;
}

// Each try can use up one pending condition. It gives up quietly after three, so a drive that is
// still not ready shows up in the next command of the test.
void Mmc::Settle() {
  for (int i = 0; i < 3 && !TestUnitReady().good(); ++i) {
  }
}

Result Mmc::SetWriteParameters(const WriteParameters& p) {
  Bytes list(8 + 52);
  // The length field doesn't count its own two bytes: 8 + 52 - 2 = 58. The page length below
  // follows the same rule, 0x32 = 50 of the page's 52 bytes.
  Put16(list, 0, static_cast<uint32_t>(list.size() - 2));
  auto* page = &list[8];
  page[0] = 0x05;
  page[1] = 0x32;
  page[2] = static_cast<uint8_t>((p.testWrite ? 0x10 : 0) | p.writeType);
  // The multi-session value takes the top two bits: 3 with track mode 4 gives 0xC4.
  page[3] = static_cast<uint8_t>(p.multiSession << 6 | p.trackMode);
  page[4] = p.dataBlockType;
  page[8] = p.sessionFormat;
  page[15] = 150;
  // The 0x80 byte marks the number as valid. Exactly 13 characters are copied whatever the length,
  // so the string must have at least that many; the ISRC below needs 12.
  if (!p.mcn.empty()) {
    page[16] = 0x80;
    std::copy_n(p.mcn.begin(), 13, page + 17);
  }
  if (!p.isrc.empty()) {
    page[32] = 0x80;
    std::copy_n(p.isrc.begin(), 12, page + 33);
  }
  Bytes cdb{0x55, 0x10, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(cdb, 7, static_cast<uint32_t>(list.size()));
  return Out(cdb, list);
}

// A negative address goes out in two's complement, -150 as 0xFFFFFF6A. The block count has 16
// bits, and nothing here compares it with the size of the data, so the caller must keep them in
// step.
Result Mmc::Write(int64_t lba, int64_t blocks, const Bytes& data) {
  Bytes cdb(10);
  cdb[0] = 0x2A;
  Put32(cdb, 2, static_cast<uint32_t>(lba));
  Put16(cdb, 7, static_cast<uint32_t>(blocks));
  return Out(cdb, data);
}

Result Mmc::Write(int64_t lba, int64_t blocks, size_t blockBytes, uint8_t fill) {
  return Write(lba, blocks, Bytes(static_cast<size_t>(blocks) * blockBytes, fill));
}

Result Mmc::Read(int64_t lba, int64_t blocks) {
  Bytes cdb(10);
  cdb[0] = 0x28;
  Put32(cdb, 2, static_cast<uint32_t>(lba));
  Put16(cdb, 7, static_cast<uint32_t>(blocks));
  return In(cdb, static_cast<size_t>(blocks) * 2048);
}

// perBlock only sizes the buffer. It has to match what select and subchannel ask for, or the reply
// won't fit the caller's idea of a block.
Result Mmc::ReadCd(int64_t lba, int64_t blocks, uint8_t select, uint8_t subchannel, size_t perBlock,
                   uint8_t expected) {
  Bytes cdb(12);
  cdb[0] = 0xBE;
  cdb[1] = static_cast<uint8_t>(expected << 2);
  Put32(cdb, 2, static_cast<uint32_t>(lba));
  cdb[6] = static_cast<uint8_t>(blocks >> 16);
  cdb[7] = static_cast<uint8_t>(blocks >> 8);
  cdb[8] = static_cast<uint8_t>(blocks);
  cdb[9] = select;
  cdb[10] = subchannel;
  return In(cdb, static_cast<size_t>(blocks) * perBlock);
}

// The tests use function 1 for a track, 2 for a session and 6 to finalize; the track number
// matters for the first. The immediate flag is bit 0 here but bit 1 in Synchronize.
Result Mmc::Close(int function, int track, bool immediate) {
  Bytes cdb(10);
  cdb[0] = 0x5B;
  cdb[1] = immediate ? 1 : 0;
  cdb[2] = static_cast<uint8_t>(function);
  Put16(cdb, 4, static_cast<uint32_t>(track));
  return Run(cdb);
}

Result Mmc::Synchronize(bool immediate) {
  Bytes cdb(10);
  cdb[0] = 0x35;
  cdb[1] = immediate ? 2 : 0;
  return Run(cdb);
}

Result Mmc::Reserve(int64_t blocks) {
  Bytes cdb(10);
  cdb[0] = 0x53;
  // The size sits in bytes 5 to 8. With the ARSV bit, as in ReserveAt, an address in bytes 2 to 5
  // takes its place.
  Put32(cdb, 5, static_cast<uint32_t>(blocks));
  return Run(cdb);
}

Result Mmc::ReserveAt(int64_t lba) {
  Bytes cdb(10);
  cdb[0] = 0x53;
  cdb[1] = 0x01;
  Put32(cdb, 2, static_cast<uint32_t>(lba));
  return Run(cdb);
}

Result Mmc::SendCueSheet(const Bytes& cue) {
  Bytes cdb(10);
  cdb[0] = 0x5D;
  cdb[6] = static_cast<uint8_t>(cue.size() >> 16);
  cdb[7] = static_cast<uint8_t>(cue.size() >> 8);
  cdb[8] = static_cast<uint8_t>(cue.size());
  return Out(cdb, cue);
}

// A 4-byte header and one 8-byte descriptor, whose length is the 8 in byte 3. The format type
// shares its byte with the subtype: type 0x26 is sent as 0x26 << 2 = 0x98.
Result Mmc::Format(uint8_t type, uint32_t blocks, bool immediate, uint8_t subtype,
                   uint32_t parameter) {
  Bytes list(12);
  list[1] = immediate ? 0x02 : 0;
  list[3] = 8;
  Put32(list, 4, blocks);
  list[8] = static_cast<uint8_t>(type << 2 | subtype);
  list[9] = static_cast<uint8_t>(parameter >> 16);
  list[10] = static_cast<uint8_t>(parameter >> 8);
  list[11] = static_cast<uint8_t>(parameter);
  return Out({0x04, 0x11, 0, 0, 0, 0}, list);
}

Result Mmc::Blank(int type, bool immediate) {
  Bytes cdb(12);
  cdb[0] = 0xA1;
  cdb[1] = static_cast<uint8_t>((immediate ? 0x10 : 0) | type);
  return Run(cdb);
}

// Bit 1 asks for the tray to move and bit 0 gives the direction: 2 ejects, 3 loads.
Result Mmc::Eject() { return Run({0x1B, 0, 0, 0, 0x02, 0}); }
Result Mmc::Load() { return Run({0x1B, 0, 0, 0, 0x03, 0}); }

Mmc::DiscInfo Mmc::ReadDiscInfo() {
  const auto r = In({0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, 34);
  EXPECT_TRUE(r.good()) << r.sense();
  DiscInfo d{};
  // A failed or short reply gives a zeroed struct, after the failure has been recorded. Zero is
  // also the status of a blank disc, so look at the first failure reported.
  if (r.data.size() < 34) return d;
  d.discStatus = r.data[2] & 3;
  d.lastSessionState = (r.data[2] >> 2) & 3;
  d.erasable = r.data[2] & 0x10;
  // These counts are split: low bytes in 4 to 6, high bytes in 9 to 11.
  d.sessions = r.data[4] | r.data[9] << 8;
  d.firstTrackLastSession = r.data[5] | r.data[10] << 8;
  d.lastTrackLastSession = r.data[6] | r.data[11] << 8;
  d.leadIn = Get32(r.data, 16);
  d.leadOut = Get32(r.data, 20);
  return d;
}

Mmc::TrackInfo Mmc::ReadTrackInfo(uint32_t number, uint8_t addressType) {
  Bytes cdb(10);
  cdb[0] = 0x52;
  cdb[1] = addressType;
  Put32(cdb, 2, number);
  Put16(cdb, 7, 48);
  const auto r = In(cdb, 48);
  EXPECT_TRUE(r.good()) << r.sense();
  TrackInfo t{};
  if (r.data.size() < 48) return t;
  t.track = r.data[2] | r.data[32] << 8;
  t.session = r.data[3] | r.data[33] << 8;
  t.mode = r.data[5] & 0x0F;
  t.reserved = r.data[6] & 0x80;
  t.blank = r.data[6] & 0x40;
  t.packet = r.data[6] & 0x20;
  t.dataMode = r.data[6] & 0x0F;
  // The next writable address means something only when this bit is set, so tests check nwaValid
  // before they rely on nwa.
  t.nwaValid = r.data[7] & 1;
  t.start = Get32(r.data, 8);
  t.nwa = Get32(r.data, 12);
  t.free = Get32(r.data, 16);
  t.size = Get32(r.data, 24);
  t.lastRecorded = Get32(r.data, 28);
  return t;
}

Result Mmc::ReadTocFormat(uint8_t format, size_t length, uint8_t track) {
  Bytes cdb(10);
  cdb[0] = 0x43;
  cdb[2] = format;
  cdb[6] = track;
  Put16(cdb, 7, static_cast<uint32_t>(length));
  return In(cdb, length);
}

std::vector<Mmc::TocEntry> Mmc::ReadToc(bool msf) {
  Bytes cdb(10);
  cdb[0] = 0x43;
  cdb[1] = msf ? 2 : 0;
  // Room for the largest table: a 4-byte header and 8 bytes for each of 99 tracks and the
  // lead-out, 4 + 100 * 8 = 804.
  Put16(cdb, 7, 804);
  const auto r = In(cdb, 804);
  EXPECT_TRUE(r.good()) << r.sense();
  std::vector<TocEntry> toc;
  // Starts behind the header and stops before an incomplete descriptor. The lead-out comes as an
  // entry of its own, track 0xAA.
  for (size_t at = 4; at + 8 <= r.data.size(); at += 8)
    toc.push_back({r.data[at + 1], r.data[at + 2], Get32(r.data, at + 4)});
  return toc;
}

// Asks for just the 8-byte feature header, which ends with the profile. A short reply gives 0, the
// same value as for an empty drive.
uint16_t Mmc::CurrentProfile() {
  const auto r = In({0x46, 0x01, 0, 0, 0, 0, 0, 0, 8, 0}, 8);
  EXPECT_TRUE(r.good());
  return r.data.size() < 8 ? 0 : static_cast<uint16_t>(r.data[6] << 8 | r.data[7]);
}

void MakeImage(const std::string& path, size_t blocks) {
  const auto data = Pattern(0, blocks);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

Bytes Pattern(int64_t lba, size_t blocks, size_t blockBytes) {
  Bytes b(blocks * blockBytes);
  // Adjacent blocks differ by 7 in each byte, so data from a wrong address is noticed: block 160
  // starts with 160 * 7 mod 256 = 96. The pattern repeats after 256 blocks.
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<uint8_t>((lba + static_cast<int64_t>(i / blockBytes)) * 7 + i % blockBytes);
  return b;
}

}  // namespace simtest

namespace simtest {

// Compares each message bit, highest first, with the bit about to leave the register, and applies
// the polynomial when they differ. The register starts at 0, so empty input gives 0xFFFF after the
// inversion.
uint16_t Crc16Bitwise(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    for (int b = 7; b >= 0; --b) {
      const bool bit = ((p[i] >> b) & 1) != ((crc >> 15) & 1);
      crc = static_cast<uint16_t>(crc << 1);
      if (bit) crc ^= 0x1021;
    }
  }
  return static_cast<uint16_t>(~crc);
}

Bytes CdTextPack(uint8_t type, uint8_t track, uint8_t sequence, const std::string& text) {
  Bytes pack(18);
  pack[0] = type;
  pack[1] = track;
  pack[2] = sequence;
  // Longer text is cut at 12 bytes and shorter text is filled up with zeros. Byte 3 stays 0. The
  // CRC then covers the 4 header and 12 text bytes.
  for (size_t i = 0; i < 12 && i < text.size(); ++i) pack[4 + i] = static_cast<uint8_t>(text[i]);
  const uint16_t crc = Crc16Bitwise(pack.data(), 16);
  pack[16] = static_cast<uint8_t>(crc >> 8);
  pack[17] = static_cast<uint8_t>(crc);
  return pack;
}

// A pack of 18 bytes is 144 bits, or 24 symbols of six, so four packs fill the 96 exactly. Fewer
// packs are padded with zero symbols, more are cut off, and an incomplete pack is ignored.
Bytes RwSymbols(const Bytes& packs) {
  Bytes symbols;
  for (size_t p = 0; p + 18 <= packs.size(); p += 18) {
    for (size_t bit = 0; bit < 144; bit += 6) {
      uint8_t s = 0;
      for (size_t k = 0; k < 6; ++k) {
        const size_t at = bit + k;
        s = static_cast<uint8_t>(s << 1 | ((packs[p + at / 8] >> (7 - at % 8)) & 1));
      }
      symbols.push_back(s);
    }
  }
  symbols.resize(96);
  return symbols;
}

// Spreads one Q bit over each of the 96 bytes, highest bit first, and leaves the P bit at 0. q
// needs 12 bytes and rw 96.
Bytes RawPw(const Bytes& q, const Bytes& rw) {
  Bytes sub(96);
  for (size_t i = 0; i < 96; ++i) {
    const bool bit = (q[i / 8] >> (7 - i % 8)) & 1;
    sub[i] = static_cast<uint8_t>((bit ? 0x40 : 0) | (rw[i] & 0x3F));
  }
  return sub;
}

void ToMsf(int64_t lba, uint8_t& m, uint8_t& s, uint8_t& f) {
  int64_t frames = lba + 150;
  // Addresses before -150 wrap to the top of the 100-minute range: -151 becomes 449999 frames,
  // 99:59:74. Address 0 is 00:02:00.
  if (frames < 0) frames += 450000;
  m = static_cast<uint8_t>(frames / 4500);
  s = static_cast<uint8_t>(frames / 75 % 60);
  f = static_cast<uint8_t>(frames % 75);
}

Bytes PositionQ(uint8_t control, uint8_t track, uint8_t index, int64_t relative, int64_t absolute) {
  Bytes q(12);
  q[0] = static_cast<uint8_t>(control << 4 | 1);
  // The lead-out's 0xAA isn't a decimal number; Bcd would turn 170 into 0x10.
  q[1] = track == 0xAA ? 0xAA : Bcd(track);
  q[2] = Bcd(index);
  // Time in a pregap counts down to the track start, so a negative offset is written as its
  // distance.
  const int64_t rel = relative < 0 ? -relative : relative;
  q[3] = Bcd(static_cast<int>(rel / 4500));
  q[4] = Bcd(static_cast<int>(rel / 75 % 60));
  q[5] = Bcd(static_cast<int>(rel % 75));
  uint8_t m, s, f;
  ToMsf(absolute, m, s, f);
  q[7] = Bcd(m);
  q[8] = Bcd(s);
  q[9] = Bcd(f);
  const uint16_t crc = Crc16Bitwise(q.data(), 10);
  q[10] = static_cast<uint8_t>(crc >> 8);
  q[11] = static_cast<uint8_t>(crc);
  return q;
}

}  // namespace simtest
