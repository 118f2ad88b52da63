#pragma once
// A simulated drive in a folder of its own, and the MMC commands the tests send it, built
// here from the standard rather than borrowed from the drive's code.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/scsi.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;

struct SenseCode {
  uint8_t key = 0, asc = 0, ascq = 0;
  bool operator==(const SenseCode&) const = default;
};
std::ostream& operator<<(std::ostream& o, const SenseCode& s);

inline constexpr SenseCode kGood{0, 0, 0};

struct Result {
  platform::scsi::Reply reply;
  Bytes data;
  SenseCode sense() const;
  uint16_t progress() const;  // sense bytes 16-17 when bit 7 of byte 15 is set
  bool good() const { return reply.Good(); }
};

// A folder with drive.ini; removed when the test ends.
class DriveFolder {
 public:
  explicit DriveFolder(const std::string& ini, const std::string& name = "");
  ~DriveFolder();
  const std::string& path() const { return path_; }
  std::unique_ptr<platform::scsi::Device> Open() const;

 private:
  std::string path_;
};

// Command blocks and helpers for one open device.
class Mmc {
 public:
  explicit Mmc(platform::scsi::Device& device) : device_(device) {}

  Result Run(const Bytes& cdb,
             platform::scsi::Direction direction = platform::scsi::Direction::None,
             Bytes data = {});
  Result In(const Bytes& cdb, size_t length) {
    return Run(cdb, platform::scsi::Direction::In, Bytes(length));
  }
  Result Out(const Bytes& cdb, const Bytes& data) {
    return Run(cdb, platform::scsi::Direction::Out, data);
  }

  Result TestUnitReady() { return Run({0x00, 0, 0, 0, 0, 0}); }
  Result RequestSense() { return In({0x03, 0, 0, 0, 18, 0}, 18); }
  // Clears the unit attention a new disc brings.
  void Settle();

  struct WriteParameters {
    uint8_t writeType = 1;  // TAO
    bool testWrite = false;
    uint8_t multiSession = 0;
    uint8_t trackMode = 4;
    uint8_t dataBlockType = 8;
    uint8_t sessionFormat = 0;
    std::string mcn, isrc;
  };
  Result SetWriteParameters(const WriteParameters& p);
  Result Write(int64_t lba, int64_t blocks, const Bytes& data);
  Result Write(int64_t lba, int64_t blocks, size_t blockBytes, uint8_t fill);
  Result Read(int64_t lba, int64_t blocks);
  Result ReadCd(int64_t lba, int64_t blocks, uint8_t select, uint8_t subchannel, size_t perBlock,
                uint8_t expected = 0);
  Result Close(int function, int track, bool immediate = false);
  Result Synchronize(bool immediate = false);
  Result Reserve(int64_t blocks);
  // RESERVE TRACK with ARSV: a new track from `lba`.
  Result ReserveAt(int64_t lba);
  Result SendCueSheet(const Bytes& cue);
  Result Format(uint8_t type, uint32_t blocks, bool immediate = false, uint8_t subtype = 0,
                uint32_t parameter = 0);
  Result Blank(int type, bool immediate = false);
  Result Eject();
  Result Load();

  struct DiscInfo {
    uint8_t discStatus, lastSessionState;
    bool erasable;
    int sessions, firstTrackLastSession, lastTrackLastSession;
    uint32_t leadIn, leadOut;
  };
  DiscInfo ReadDiscInfo();
  struct TrackInfo {
    int track, session;
    uint8_t mode, dataMode;
    bool blank, reserved, packet, nwaValid;
    uint32_t start, nwa, free, size, lastRecorded;
  };
  TrackInfo ReadTrackInfo(uint32_t number, uint8_t addressType = 1);
  struct TocEntry {
    uint8_t adrControl, track;
    uint32_t address;
    bool operator==(const TocEntry&) const = default;
  };
  std::vector<TocEntry> ReadToc(bool msf = false);
  Result ReadTocFormat(uint8_t format, size_t length = 4096, uint8_t track = 0);
  uint16_t CurrentProfile();

 private:
  platform::scsi::Device& device_;
};

// An ISO-sized file of `blocks` blocks whose bytes tell their address.
void MakeImage(const std::string& path, size_t blocks);

// A Mode 1 block of user data whose bytes tell its address.
Bytes Pattern(int64_t lba, size_t blocks = 1, size_t blockBytes = 2048);

}  // namespace simtest

namespace simtest {

// CRC-16 with x^16 + x^12 + x^5 + 1, inverted: the Q channel's and CD-Text's, bit by bit.
uint16_t Crc16Bitwise(const uint8_t* p, size_t n);
inline uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); }
// A CD-Text pack with its CRC.
Bytes CdTextPack(uint8_t type, uint8_t track, uint8_t sequence, const std::string& text);
// Four packs as the 96 R-W symbols of one block, six bits each.
Bytes RwSymbols(const Bytes& fourPacks);
// 96 bytes of raw P-W: the Q channel's 12 bytes spread over bit 6, R-W symbols in bits 5..0.
Bytes RawPw(const Bytes& q, const Bytes& rw = Bytes(96));
// A Mode 1 position Q frame with its CRC.
Bytes PositionQ(uint8_t control, uint8_t track, uint8_t index, int64_t relative, int64_t absolute);
// MMC's MSF of an LBA, in binary or BCD.
void ToMsf(int64_t lba, uint8_t& m, uint8_t& s, uint8_t& f);

}  // namespace simtest
