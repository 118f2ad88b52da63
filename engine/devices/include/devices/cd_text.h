#pragma once
// CD-Text: the album and track texts that an audio CD carries in the R-W sub-channel of its
// lead-in, as a run of 18-byte packs (MMC-3 annex J). Read from a disc with READ TOC format
// 5 and decoded into one record per track plus one for the disc; for writing, the same
// records become packs and the packs the 6-bit symbols of the R-W sub-channel.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/byte_order.h"
#include "core/wide_string.h"

namespace DrvLib {
class MMDevice;
}

// The texts of the disc (record 0) or of track n (record n). The field numbers are the tag
// numbers of the C interface.
struct CDTextFields {
  enum Field : int32_t {
    kArranger = 0,
    kComposer = 1,
    kTitle = 2,
    kMessage = 3,
    kPerformer = 4,
    kSongwriter = 5,
  };
  static constexpr int32_t kFieldCount = 6;

  // The field that text packs of `packType` (80h-85h) fill; any other type throws KException
  // VX_GENERAL_ERROR.
  static Field FieldOfPackType(uint8_t packType);
  KWideString& ForPackType(uint8_t packType) { return fields[FieldOfPackType(packType)]; }
  const KWideString& ForPackType(uint8_t packType) const {
    return fields[FieldOfPackType(packType)];
  }

  std::array<KWideString, kFieldCount> fields;

  friend bool operator==(const CDTextFields&, const CDTextFields&) = default;
};

// One pack as it lies in the lead-in and as READ TOC format 5 returns it after its header.
struct CDTextPack {
  static constexpr uint8_t kFirstTextType = 0x80;  // title
  static constexpr uint8_t kLastTextType = 0x85;   // message
  static constexpr uint8_t kSizeInfoType = 0x8F;
  static constexpr size_t kPayloadSize = 12;

  uint8_t type = 0;      // 80h-8Fh; 0 marks an empty slot
  uint8_t track = 0;     // text packs: the record of the first character; size packs: 0-2
  uint8_t sequence = 0;  // counts the packs of a block from 0
  uint8_t flags = 0;     // bit 7 double byte, bits 4-6 block, bits 0-3 character position
  std::array<uint8_t, kPayloadSize> payload{};
  Be16 crc{};  // the complement of the CRC-16 (polynomial 1021h) of bytes 0-15

  bool IsEmpty() const { return type == 0; }
  bool IsDoubleByte() const { return (flags & 0x80) != 0; }
  uint8_t Block() const { return (flags >> 4) & 0x07; }
  // The CRC that bytes 0-15 call for.
  uint16_t ExpectedCRC() const;
};
static_assert(sizeof(CDTextPack) == 18);

// Collects the packs of block 0 (the first language) from any number of reads and decodes
// them once the size information says that all are there, for the disc and at most 99 tracks
// (size information that counts more never completes). The CRC is not checked: drives
// hand over the packs they could read, and the first copy of each sequence number wins.
class CDTextPackDecoder {
 public:
  void Reset();
  // Whole 18-byte packs; a rest is ignored.
  void AddPacks(std::span<const uint8_t> bytes);
  bool IsComplete() const { return complete_; }
  const std::vector<CDTextFields>& Records() const { return records_; }

 private:
  // Byte i of the 36 bytes that the payloads of the three size-information packs form.
  uint8_t SizeInfoByte(size_t i) const;
  bool HasAllPacks() const;
  void Decode();
  std::vector<KWideString> StringsOf(uint8_t type) const;

  std::vector<CDTextPack> packs_;  // by sequence number
  std::array<CDTextPack, 3> sizeInfo_{};
  bool complete_ = false;
  std::vector<CDTextFields> records_;
};

// Turns records (the disc record first) into the packs of block 0, with their CRCs. An empty
// disc title becomes "Audio disc" and an empty track title "Track n". With `unicode` the
// texts are written as UTF-16 (double-byte packs), else one ISO 8859-1 byte a character (the
// character's code, "?" for a character above FFh).
class CDTextPackEncoder {
 public:
  // A CD holds 99 tracks, and a block numbers its packs in one byte. KException
  // VX_GENERAL_ERROR without a disc record or with more than 99 track records, and
  // VX_TOO_MUCH_DATA when the texts need more than 256 packs; then no packs are made.
  CDTextPackEncoder(std::vector<CDTextFields> records, bool unicode);

  const std::vector<CDTextPack>& Packs() const { return packs_; }

 private:
  void WriteTextPacks(uint8_t type);
  void WriteSizeInfo();
  CDTextPack StartPack(uint8_t type, size_t track, size_t position);
  void Append(const CDTextPack& pack);

  std::vector<CDTextFields> records_;
  bool unicode_;
  std::vector<CDTextPack> packs_;
  std::array<uint8_t, 16> packCounts_{};  // by type 80h-8Fh
  size_t nextSequence_ = 0;
};

// Spreads packs into the R-W sub-channel: each 3 bytes become four 6-bit symbols, one a byte
// (bits 6-7 zero), so a pack takes 24 bytes.
void CDTextPacksToSubchannel(const std::vector<CDTextPack>& packs, std::vector<uint8_t>& out);
// The reverse: every four symbols (their low six bits) become three bytes, so 24 symbols give
// one pack of 18 bytes; a rest of fewer than 24 symbols is ignored.
void CDTextPacksFromSubchannel(std::span<const uint8_t> symbols, std::vector<uint8_t>& out);

namespace DrvLib {

// The CD-Text of the disc in `device`, block 0, from one READ TOC format 5: VX_OK with the
// records (none when the disc reports a data length of 0), VX_NO_CD_TEXT when the packs are
// incomplete or inconsistent, or the sense result of a failed READ TOC.
int32_t ReadCDText(MMDevice& device, std::vector<CDTextFields>& records);

}  // namespace DrvLib
