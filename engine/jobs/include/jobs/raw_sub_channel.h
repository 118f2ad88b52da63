#pragma once
// The P and Q sub-channel that a raw disc-at-once write carries with every sector (IEC 60908
// 17.5 and the multisession extension): the table of contents of each session's lead-in, the
// position, catalogue number and ISRC frames of the program area and the lead-out, and their
// packing into the 96-byte raw P-W block. R-W is never made here: it comes from the source
// (CD-Text packs in the lead-in) or stays zero.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/msf_time.h"
#include "core/wide_string.h"
#include "devices/dao_cue_sheet.h"

namespace DrvLib {
class MMDevice;
}

namespace Projects {

// A Q frame without its CRC, and with it.
inline constexpr size_t kQDataBytes = 10;
inline constexpr size_t kQFrameBytes = 12;
inline constexpr size_t kRawSubBytes = 96;
using QData = std::array<uint8_t, kQDataBytes>;
using QBytes = std::array<uint8_t, kQFrameBytes>;

// A number 0-99 in BCD, and a time as three BCD bytes of a frame from `at` on.
uint8_t QBcd(uint8_t value);
void PutQTime(QData& q, size_t at, MSFTime t);

// The frame with its CRC (CRC-16 0x1021 over bytes 0-9, inverted, high byte first).
QBytes WithQCrc(const QData& data);

// Puts the 96 bits of `q` into bit 6 of each byte of `block`, most significant bit first;
// the other bits of each byte are kept where `keep` has them.
void PackQIntoSubchannel(std::span<const uint8_t, kQFrameBytes> q,
                         std::span<uint8_t, kRawSubBytes> block, uint8_t keep);

// A 16-byte P-Q block (a Q frame, three unused bytes, P in bit 7 of the last) as 96 raw bytes.
void ExpandPQSubchannel(std::span<const uint8_t, 16> pq, std::span<uint8_t, kRawSubBytes> block);

// The catalogue number frame (ADR 2) of a 13-character text; byte 9 (the absolute frame) is
// left zero. KException VX_GENERAL_ERROR "Catalog number is invalid" for another length.
QData MakeCatalogQ(std::u16string_view mcn);
// The ISRC frame (ADR 3) of a 12-character text with the track's control nibble; byte 9 is
// left zero. Nothing for an empty text.
std::optional<QData> MakeISRCQ(uint8_t control, std::u16string_view isrc);

// The lead-in of one session: its table of Q frames, one for each lead-in sector.
class LeadInBuilder {
 public:
  // `entries` are the session's (its lead-in first, the end entry last); `leadInStart` is
  // where the session's lead-in begins. 0, or the result code: VX_DISC_NOT_WRITABLE for a
  // lead-in start or a last lead-out start of FF:FF:FF, the device's result when the disc
  // information does not read. KException for a catalogue number that is not 13 characters.
  int32_t Build(DrvLib::MMDevice& device, MSFTime leadInStart,
                const std::vector<DAOCueSheetEntryEx>& entries, const KWideString& catalogue,
                bool anotherSessionFollows);
  // The same with the last possible lead-out start given, for a caller that read it.
  void BuildWith(MSFTime leadInStart, MSFTime lastLeadOut,
                 const std::vector<DAOCueSheetEntryEx>& entries, const KWideString& catalogue,
                 bool anotherSessionFollows);

  // 12 bytes (frame and CRC) per lead-in sector, in sector order.
  std::vector<uint8_t> TakeTable() { return std::move(table_); }
  // The session's catalogue frame without CRC; all zero when it has none.
  const QData& GetCatalogQ() const { return catalogue_; }

 private:
  void BuildTOCEntries(const std::vector<DAOCueSheetEntry>& points);
  void BuildMode5Entries(MSFTime leadOutStart, uint8_t control);
  void BuildTable();

  MSFTime leadInStart_;
  MSFTime lastLeadOut_;
  std::vector<QData> toc_;
  std::vector<QData> mode5_;
  QData catalogue_{};
  std::vector<uint8_t> table_;
};

// The number of lead-in sectors of a session whose lead-in starts at `start`: one minute for
// a later session, from the start to 99:59:74 for the first one.
int32_t LeadInSectors(MSFTime start);

// The logical block address of a time: minute 90 and up is the lead-in before 00:00:00.
inline int32_t LbaOf(MSFTime t) {
  const int32_t frames = t.ToFrames();
  return t.minute >= 90 ? frames : frames - 150;
}

}  // namespace Projects
