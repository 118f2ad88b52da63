#include "devices/dao_cue_sheet.h"

#include <algorithm>
#include <bit>
#include <string>

#include "core/exception.h"
#include "core/format.h"
#include "devices/bcd.h"
#include "vxdata.h"

namespace {

// Text entries carry one byte per character: the low byte of its UTF-16 unit.
std::vector<uint8_t> LowBytes(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (const char16_t c : text) bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

KWideString TextOf(const DrvLib::CueSheetEntry& bytes, size_t first) {
  std::string text;
  for (size_t i = first; i < bytes.size() && bytes[i] != 0; ++i) {
    text += static_cast<char>(bytes[i]);
  }
  return KWideString::FromAnsi(text);
}

uint8_t TrackBCD(uint8_t number) {
  if (number == DAOCueSheetEntry::kLeadOut) return number;
  const auto bcd = DrvLib::ToBCD(number);
  if (!bcd) throw KException(VX_GENERAL_ERROR, u"A CD has tracks 1 to 99");
  return *bcd;
}

uint8_t IndexBCD(uint8_t number) {
  const auto bcd = DrvLib::ToBCD(number);
  if (!bcd) throw KException(VX_GENERAL_ERROR, u"A track has indexes 0 to 99");
  return *bcd;
}

constexpr size_t kCatalogueLength = 13;
constexpr size_t kCataloguePiece = 7;
constexpr size_t kISRCPiece = 6;

}  // namespace

DAOCueSheetEntry::DAOCueSheetEntry(uint8_t control, uint8_t trackNumber, uint8_t indexNumber,
                                   uint8_t mainDataForm, uint8_t subChannelDataForm)
    : controlAdr(static_cast<uint8_t>(control << 4 | kAdrPosition)),
      trackBCD(TrackBCD(trackNumber)),
      indexBCD(IndexBCD(indexNumber)),
      dataForm(static_cast<uint8_t>((mainDataForm & 0x3F) | subChannelDataForm << 6)) {}

DAOCueSheetEntry DAOCueSheetEntry::Text(uint8_t control, uint8_t adr,
                                        std::span<const uint8_t> bytes) {
  DrvLib::CueSheetEntry raw{};
  if (bytes.size() > raw.size() - 1) throw KException(VX_GENERAL_ERROR);
  raw[0] = static_cast<uint8_t>(control << 4 | (adr & 0x0F));
  std::copy(bytes.begin(), bytes.end(), raw.begin() + 1);
  return std::bit_cast<DAOCueSheetEntry>(raw);
}

uint8_t DAOCueSheetEntry::Track() const {
  return trackBCD == kLeadOut ? kLeadOut : DrvLib::FromBCD(trackBCD).value_or(trackBCD);
}

uint8_t DAOCueSheetEntry::Index() const { return DrvLib::FromBCD(indexBCD).value_or(indexBCD); }

void DAOCueSheetEntry::SetMSF(MSFTime time) {
  minute = time.minute;
  second = time.second;
  frame = time.frame;
}

KWideString DAOCueSheetEntry::GetISRCText() const { return TextOf(Bytes(), 2); }

KWideString DAOCueSheetEntry::GetCatalogText() const { return TextOf(Bytes(), 1); }

bool DAOCueSheetEntry::TransfersData() const {
  if (SubChannelDataForm() != 0) return true;
  switch (MainDataForm()) {
    case 0x01:
    case 0x14:
    case 0x24:
    case 0x34:
      return false;
    default:
      return true;
  }
}

DrvLib::CueSheetEntry DAOCueSheetEntry::Bytes() const {
  return std::bit_cast<DrvLib::CueSheetEntry>(*this);
}

void DAOCueSheet::SetCatalogNumber(const KWideString& mcn) {
  if (!entries_.empty()) throw KException(VX_GENERAL_ERROR);
  if (mcn.IsEmpty()) return;
  // The second entry has room for six characters and its closing zero; a text of another
  // length would put a different number on the disc than the caller gave.
  if (mcn.size() != kCatalogueLength) {
    throw KException(VX_GENERAL_ERROR, u"The catalogue number must have 13 characters");
  }
  const auto bytes = LowBytes(mcn);
  const auto split = bytes.begin() + kCataloguePiece;
  Add(DAOCueSheetEntry::Text(0, DAOCueSheetEntry::kAdrCatalogue, {bytes.begin(), split}));
  Add(DAOCueSheetEntry::Text(0, DAOCueSheetEntry::kAdrCatalogue, {split, bytes.end()}));
}

void DAOCueSheet::AddISRC(uint8_t control, uint8_t track, const KWideString& isrc) {
  if (entries_.empty()) throw KException(VX_GENERAL_ERROR);
  if (isrc.IsEmpty()) return;
  const uint8_t trackNumber = TrackBCD(track);
  const std::u16string_view text = isrc;
  const std::u16string_view first = text.substr(0, kISRCPiece);
  const std::u16string_view second = text.substr(first.size());
  for (const auto piece : {first, second}) {
    if (piece.size() != kISRCPiece) throw KException(VX_GENERAL_ERROR, u"ISRC is too short");
  }
  for (const auto piece : {first, second}) {
    auto bytes = LowBytes(piece);
    bytes.insert(bytes.begin(), trackNumber);
    Add(DAOCueSheetEntry::Text(control, DAOCueSheetEntry::kAdrISRC, bytes));
  }
}

bool DAOCueSheet::HasLeadInData() const {
  const auto leadIn = std::find_if(entries_.begin(), entries_.end(), [](const auto& e) {
    return e.IsPositionEntry() && e.trackBCD == DAOCueSheetEntry::kLeadIn;
  });
  return leadIn != entries_.end() && leadIn->TransfersData();
}

void DAOCueSheet::ToText(std::vector<KWideString>& lines) const {
  for (const auto& e : entries_) {
    lines.push_back(e.IsPositionEntry() ? core::Format(u"%d\t%d\t %d:%d:%d", e.Track(), e.Index(),
                                                       e.minute, e.second, e.frame)
                                        : KWideString());
  }
}

std::vector<DrvLib::CueSheetEntry> DAOCueSheet::ToCommandEntries() const {
  std::vector<DrvLib::CueSheetEntry> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.Bytes());
  return out;
}

uint8_t SessionFormatOf(std::span<const DAOCueSheetEntry> entries) {
  constexpr uint8_t kCDROMXA = 0x20;
  for (const DAOCueSheetEntry& entry : entries) {
    if (!entry.IsPositionEntry() || entry.Track() == DAOCueSheetEntry::kLeadIn ||
        entry.Track() == DAOCueSheetEntry::kLeadOut) {
      continue;
    }
    if ((entry.MainDataForm() & 0xF0) == kCDROMXA) return kCDROMXA;
  }
  return 0;
}
