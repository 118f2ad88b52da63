#pragma once
// The cue sheet that SEND CUE SHEET hands a recorder for session-at-once writing (MMC-6
// 6.33.3.16): one 8-byte entry per change of track, index or data form, and the catalogue
// number and ISRCs as text entries. The CD projects build it; the write jobs, the image
// recorders and the multi-recorder device read it.
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "core/msf_time.h"
#include "core/wide_string.h"
#include "devices/mm_device.h"

// One cue sheet entry. Bytes 1-7 of a text entry (ADR 2 and 3) hold characters instead of
// the fields named here. Track and index numbers are BCD, as the drive puts them into Q.
struct DAOCueSheetEntry {
  static constexpr uint8_t kAdrPosition = 1;
  static constexpr uint8_t kAdrCatalogue = 2;
  static constexpr uint8_t kAdrISRC = 3;
  static constexpr uint8_t kLeadIn = 0;
  static constexpr uint8_t kLeadOut = 0xAA;

  uint8_t controlAdr = 0;  // CTL in bits 4-7, ADR in bits 0-3
  uint8_t trackBCD = 0;    // TNO: 00h the lead-in, 01h-99h, AAh the lead-out
  uint8_t indexBCD = 0;
  uint8_t dataForm = 0;  // main data form in bits 0-5, sub-channel data form in bits 6-7
  uint8_t scms = 0;      // bit 7: serial copy management
  uint8_t minute = 0;    // absolute time
  uint8_t second = 0;
  uint8_t frame = 0;

  DAOCueSheetEntry() = default;
  // A position entry (ADR 1) at 00:00:00.
  DAOCueSheetEntry(uint8_t control, uint8_t trackNumber, uint8_t indexNumber, uint8_t mainDataForm,
                   uint8_t subChannelDataForm);
  // A text entry: `adr` and `control`, then `bytes` from byte 1 on (at most 7).
  static DAOCueSheetEntry Text(uint8_t control, uint8_t adr, std::span<const uint8_t> bytes);
  // An entry as SEND CUE SHEET carried it.
  static DAOCueSheetEntry FromBytes(const DrvLib::CueSheetEntry& bytes) {
    return std::bit_cast<DAOCueSheetEntry>(bytes);
  }

  uint8_t Adr() const { return controlAdr & 0x0F; }
  // The numbers of a position entry: 0 the lead-in, kLeadOut the lead-out.
  uint8_t Track() const;
  uint8_t Index() const;
  uint8_t Control() const { return controlAdr >> 4; }
  uint8_t MainDataForm() const { return dataForm & 0x3F; }
  uint8_t SubChannelDataForm() const { return dataForm >> 6; }

  MSFTime GetMSF() const { return {minute, second, frame}; }
  void SetMSF(MSFTime time);
  // The 6 characters of bytes 2-7 of an ISRC entry, cut at a NUL (Windows-1252).
  KWideString GetISRCText() const;
  // The 7 characters of bytes 1-7 of a catalogue entry, cut at a NUL (Windows-1252).
  KWideString GetCatalogText() const;

  bool IsPositionEntry() const { return Adr() == kAdrPosition; }
  bool IsCatalogEntry() const { return Adr() == kAdrCatalogue && Control() == 0; }
  bool IsISRCEntry() const { return Adr() == kAdrISRC; }
  // Control bits as the standard numbers them in byte 0: 7 four-channel audio, 6 data track,
  // 5 digital copy permitted, 4 pre-emphasis.
  bool IsFourChannel() const { return (controlAdr & 0x80) != 0; }
  bool IsCopyPermitted() const { return (controlAdr & 0x20) != 0; }
  bool HasPreEmphasis() const { return (controlAdr & 0x10) != 0; }
  bool HasSCMS() const { return (scms & 0x80) != 0; }
  // Whether the host sends data for the entry's sectors; the drive makes the data of the
  // forms 01h (CD-DA silence), 14h, 24h and 34h (zeroed data sectors) itself when no
  // sub-channel comes with them.
  bool TransfersData() const;

  // The entry as SEND CUE SHEET takes it.
  DrvLib::CueSheetEntry Bytes() const;
};
static_assert(sizeof(DAOCueSheetEntry) == 8);

// An entry with the sector parts that the source data of its sectors carries, for the raw
// disc-at-once writer.
struct DAOCueSheetEntryEx {
  DAOCueSheetEntryEx(uint8_t control, uint8_t track, uint8_t index, uint8_t mainDataForm,
                     uint8_t subChannelDataForm, uint32_t dataTypes, uint32_t ignoredTypes)
      : entry(control, track, index, mainDataForm, subChannelDataForm),
        dataTypeMask(dataTypes),
        ignoreDataMask(ignoredTypes) {}

  DAOCueSheetEntry entry;
  uint32_t dataTypeMask = 0;    // the sector parts present in the data
  uint32_t ignoreDataMask = 0;  // parts present that are to be taken as absent
  uint32_t scrambled = 0;       // non-zero: the data sectors come scrambled already
};
static_assert(sizeof(DAOCueSheetEntryEx) == 20);

// An entry with the two values that the raw disc-at-once writer keeps for it.
struct DAOTrackFormat {
  explicit DAOTrackFormat(const DAOCueSheetEntry& cueEntry) : entry(cueEntry) {}

  DAOCueSheetEntry entry;
  std::array<uint64_t, 2> writerValues{};
};
static_assert(sizeof(DAOTrackFormat) == 24);

// The session format of the write parameters page (MMC-6 7.5.4.12) for a session of these
// entries: 20h (CD-ROM XA) when a track holds XA sectors (data forms 20h-2Fh), else 00h.
uint8_t SessionFormatOf(std::span<const DAOCueSheetEntry> entries);

// The entries in the order they are sent.
class DAOCueSheet {
 public:
  void Add(const DAOCueSheetEntry& entry) { entries_.push_back(entry); }
  void Clear() { entries_.clear(); }
  size_t Size() const { return entries_.size(); }
  const std::vector<DAOCueSheetEntry>& Entries() const { return entries_; }
  const DAOCueSheetEntry& operator[](size_t i) const { return entries_.at(i); }

  // The two catalogue entries of a 13-digit number; must come first (KException
  // VX_GENERAL_ERROR on a sheet that has entries). An empty text adds nothing.
  void SetCatalogNumber(const KWideString& mcn);
  // The two ISRC entries of track 1-99, after its position entries (KException VX_GENERAL_ERROR
  // on an empty sheet, and "ISRC is too short" when a half is not 6 characters). An empty
  // text adds nothing. The characters are not checked here (IsValidISRC).
  void AddISRC(uint8_t control, uint8_t track, const KWideString& isrc);
  // Whether the host sends data during the lead-in (CD-Text in its R-W sub-channel).
  bool HasLeadInData() const;
  // One log line per entry: "track<TAB>index<TAB> m:s:f" for position entries, an empty text
  // for the others.
  void ToText(std::vector<KWideString>& lines) const;
  // The entries as SEND CUE SHEET takes them.
  std::vector<DrvLib::CueSheetEntry> ToCommandEntries() const;

 private:
  std::vector<DAOCueSheetEntry> entries_;
};
