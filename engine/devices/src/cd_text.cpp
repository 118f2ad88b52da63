#include "devices/cd_text.h"

#include <algorithm>
#include <bit>
#include <string>

#include "core/byte_view.h"
#include "core/crc16.h"
#include "core/exception.h"
#include "core/format.h"
#include "devices/mm_device.h"
#include "devices/sense.h"
#include "vxdata.h"

namespace {

using PackBytes = std::array<uint8_t, sizeof(CDTextPack)>;

// A block numbers its packs 0-255; the size information takes the last three.
constexpr size_t kMaxPacks = 256;
// The disc record and 99 tracks (ECMA-130 22.3.3: a CD holds at most 99 tracks).
constexpr size_t kMaxRecords = 100;

// Byte offsets in the 36 bytes of size information.
constexpr size_t kLastTrackByte = 2;
constexpr size_t kPackCountsByte = 4;     // 16 counts, one per type 80h-8Fh
constexpr size_t kLastSequenceByte = 20;  // 8 blocks

constexpr uint8_t kDoubleByteFlag = 0x80;
constexpr uint8_t kLastCharacterPosition = 15;  // "15 or more"

uint8_t TypeSlot(uint8_t type) { return static_cast<uint8_t>(type - CDTextPack::kFirstTextType); }

// The string at `p` of a payload followed by two zero bytes, and the units it took.
std::pair<KWideString, size_t> StringAt(const std::array<uint8_t, 14>& bytes, size_t p,
                                        bool doubleByte) {
  if (doubleByte) {
    std::u16string text;
    for (; p + 1 < bytes.size(); p += 2) {
      const auto unit = static_cast<char16_t>(bytes[p] | bytes[p + 1] << 8);
      if (unit == 0) break;
      text += unit;
    }
    const size_t units = text.size();
    return {KWideString(std::move(text)), units};
  }
  std::string text;
  for (; p < bytes.size() && bytes[p] != 0; ++p) text += static_cast<char>(bytes[p]);
  return {KWideString::FromAnsi(text), text.size()};
}

}  // namespace

CDTextFields::Field CDTextFields::FieldOfPackType(uint8_t packType) {
  switch (packType) {
    case 0x80:
      return kTitle;
    case 0x81:
      return kPerformer;
    case 0x82:
      return kSongwriter;
    case 0x83:
      return kComposer;
    case 0x84:
      return kArranger;
    case 0x85:
      return kMessage;
    default:
      throw KException(VX_GENERAL_ERROR);
  }
}

uint16_t CDTextPack::ExpectedCRC() const {
  const auto bytes = std::bit_cast<PackBytes>(*this);
  return static_cast<uint16_t>(~UpdateCRC16(0, std::span(bytes).first(16)));
}

// Decoding.

void CDTextPackDecoder::Reset() { *this = CDTextPackDecoder(); }

void CDTextPackDecoder::AddPacks(std::span<const uint8_t> bytes) {
  if (complete_) return;
  const core::ByteView view(bytes);
  for (size_t offset = 0; view.Holds(offset, sizeof(CDTextPack)); offset += sizeof(CDTextPack)) {
    const auto pack = view.read<CDTextPack>(offset);
    const bool cdText =
        pack.type >= CDTextPack::kFirstTextType && pack.type <= CDTextPack::kSizeInfoType;
    if (!cdText || pack.Block() != 0) continue;  // other blocks are other languages
    if (packs_.size() <= pack.sequence) packs_.resize(size_t{pack.sequence} + 1);
    if (packs_[pack.sequence].IsEmpty()) packs_[pack.sequence] = pack;
    if (pack.type == CDTextPack::kSizeInfoType && pack.track < sizeInfo_.size() &&
        sizeInfo_[pack.track].IsEmpty()) {
      sizeInfo_[pack.track] = pack;
    }
  }
  if (HasAllPacks()) {
    Decode();
    complete_ = true;
  }
}

uint8_t CDTextPackDecoder::SizeInfoByte(size_t i) const {
  return sizeInfo_[i / CDTextPack::kPayloadSize].payload[i % CDTextPack::kPayloadSize];
}

bool CDTextPackDecoder::HasAllPacks() const {
  const auto empty = [](const CDTextPack& p) { return p.IsEmpty(); };
  if (std::any_of(sizeInfo_.begin(), sizeInfo_.end(), empty)) return false;
  // Size information that counts more tracks than a CD holds is damaged, not a disc's texts.
  if (size_t{SizeInfoByte(kLastTrackByte)} + 1 > kMaxRecords) return false;
  return packs_.size() == size_t{SizeInfoByte(kLastSequenceByte)} + 1 &&
         std::none_of(packs_.begin(), packs_.end(), empty);
}

void CDTextPackDecoder::Decode() {
  records_.assign(size_t{SizeInfoByte(kLastTrackByte)} + 1, CDTextFields());
  for (uint8_t type = CDTextPack::kFirstTextType; type <= CDTextPack::kLastTextType; ++type) {
    const auto strings = StringsOf(type);
    for (size_t j = 0; j < records_.size(); ++j) records_[j].ForPackType(type) = strings[j];
  }
}

// The strings of one type are NUL-terminated, one after the other from record 0 on, and a
// string goes on in the next pack of its type where a payload ends. The track and character
// position bytes only repeat what the order already tells.
std::vector<KWideString> CDTextPackDecoder::StringsOf(uint8_t type) const {
  std::vector<KWideString> strings(records_.size());
  const size_t packCount = SizeInfoByte(kPackCountsByte + TypeSlot(type));
  size_t j = 0;
  size_t k = 0;
  for (const CDTextPack& pack : packs_) {
    if (k >= packCount || j >= strings.size()) break;
    if (pack.type != type) continue;
    std::array<uint8_t, 14> bytes{};
    std::copy(pack.payload.begin(), pack.payload.end(), bytes.begin());
    const size_t unitSize = pack.IsDoubleByte() ? 2 : 1;
    size_t p = 0;
    while (j < strings.size()) {
      const auto [text, units] = StringAt(bytes, p, pack.IsDoubleByte());
      strings[j] += text;
      p += (units + 1) * unitSize;
      if (p > CDTextPack::kPayloadSize) break;  // the string goes on in the next pack
      ++j;
    }
    ++k;
  }
  return strings;
}

// Encoding.

CDTextPackEncoder::CDTextPackEncoder(std::vector<CDTextFields> records, bool unicode)
    : records_(std::move(records)), unicode_(unicode) {
  if (records_.empty()) throw KException(VX_GENERAL_ERROR, u"CD-Text without a disc record");
  if (records_.size() > kMaxRecords) {
    throw KException(VX_GENERAL_ERROR, u"CD-Text for more tracks than a CD holds");
  }
  auto& discTitle = records_[0].fields[CDTextFields::kTitle];
  if (discTitle.IsEmpty()) discTitle = u"Audio disc";
  for (size_t n = 1; n < records_.size(); ++n) {
    auto& title = records_[n].fields[CDTextFields::kTitle];
    if (title.IsEmpty()) title = core::Format(u"Track %d", n);
  }
  packs_.reserve(50);
  for (uint8_t type = CDTextPack::kFirstTextType; type <= CDTextPack::kLastTextType; ++type) {
    WriteTextPacks(type);
  }
  WriteSizeInfo();
  for (CDTextPack& pack : packs_) pack.crc = pack.ExpectedCRC();
}

CDTextPack CDTextPackEncoder::StartPack(uint8_t type, size_t track, size_t position) {
  if (nextSequence_ >= kMaxPacks) {
    throw KException(VX_TOO_MUCH_DATA, u"CD-Text needs more than 256 packs");
  }
  CDTextPack pack;
  pack.type = type;
  pack.track = static_cast<uint8_t>(track);
  pack.sequence = static_cast<uint8_t>(nextSequence_++);
  const auto shown = static_cast<uint8_t>(std::min<size_t>(position, kLastCharacterPosition));
  pack.flags = static_cast<uint8_t>((unicode_ ? kDoubleByteFlag : 0) | shown);
  return pack;
}

void CDTextPackEncoder::Append(const CDTextPack& pack) {
  packs_.push_back(pack);
  ++packCounts_[pack.type - CDTextPack::kFirstTextType];
}

void CDTextPackEncoder::WriteTextPacks(uint8_t type) {
  const bool anyText = std::any_of(records_.begin(), records_.end(),
                                   [&](const auto& r) { return !r.ForPackType(type).IsEmpty(); });
  if (!anyText) return;
  CDTextPack pack = StartPack(type, 0, 0);
  size_t used = 0;
  for (size_t n = 0; n < records_.size(); ++n) {
    const std::u16string& text = records_[n].ForPackType(type).str();
    for (size_t j = 0; j <= text.size(); ++j) {  // the terminating NUL too
      if (used == CDTextPack::kPayloadSize) {
        Append(pack);
        pack = StartPack(type, n, j);
        used = 0;
      }
      const char16_t c = j < text.size() ? text[j] : u'\0';
      if (unicode_) {
        pack.payload[used++] = static_cast<uint8_t>(c);
        pack.payload[used++] = static_cast<uint8_t>(c >> 8);
      } else {
        // Character code 00h of the size information is ISO 8859-1: a character is its own
        // code, and one beyond it has no byte.
        pack.payload[used++] = c < 0x100 ? static_cast<uint8_t>(c) : uint8_t{'?'};
      }
    }
  }
  Append(pack);
}

void CDTextPackEncoder::WriteSizeInfo() {
  std::array<CDTextPack, 3> info;
  for (size_t i = 0; i < info.size(); ++i) {
    info[i] = StartPack(CDTextPack::kSizeInfoType, i, 0);
    info[i].flags = 0;  // the size information is no text: never double-byte
  }
  packCounts_[TypeSlot(CDTextPack::kSizeInfoType)] = static_cast<uint8_t>(info.size());
  std::array<uint8_t, 36> bytes{};  // character code 0 and copy flags 0
  bytes[1] = 1;                     // first track
  bytes[kLastTrackByte] = static_cast<uint8_t>(records_.size() - 1);
  std::copy(packCounts_.begin(), packCounts_.end(), bytes.begin() + kPackCountsByte);
  bytes[kLastSequenceByte] = info.back().sequence;  // block 0; the other blocks and all
                                                    // language codes stay 0
  for (size_t i = 0; i < info.size(); ++i) {
    const auto from = bytes.begin() + static_cast<ptrdiff_t>(i * CDTextPack::kPayloadSize);
    std::copy(from, from + CDTextPack::kPayloadSize, info[i].payload.begin());
    packs_.push_back(info[i]);
  }
}

void CDTextPacksToSubchannel(const std::vector<CDTextPack>& packs, std::vector<uint8_t>& out) {
  constexpr size_t kSymbolsPerPack = 24;
  out.assign(packs.size() * kSymbolsPerPack, 0);
  auto symbol = out.begin();
  for (const CDTextPack& pack : packs) {
    const auto bytes = std::bit_cast<PackBytes>(pack);
    for (size_t g = 0; g < bytes.size(); g += 3) {
      const uint8_t a = bytes[g], b = bytes[g + 1], c = bytes[g + 2];
      *symbol++ = static_cast<uint8_t>(a >> 2);
      *symbol++ = static_cast<uint8_t>((a & 0x03) << 4 | b >> 4);
      *symbol++ = static_cast<uint8_t>((b & 0x0F) << 2 | c >> 6);
      *symbol++ = static_cast<uint8_t>(c & 0x3F);
    }
  }
}

void CDTextPacksFromSubchannel(std::span<const uint8_t> symbols, std::vector<uint8_t>& out) {
  constexpr size_t kSymbolsPerPack = 24;
  constexpr uint8_t kSymbolBits = 0x3F;
  const size_t whole = symbols.size() / kSymbolsPerPack * kSymbolsPerPack;
  out.clear();
  out.reserve(whole / kSymbolsPerPack * sizeof(CDTextPack));
  for (size_t s = 0; s < whole; s += 4) {
    const uint8_t a = symbols[s] & kSymbolBits, b = symbols[s + 1] & kSymbolBits;
    const uint8_t c = symbols[s + 2] & kSymbolBits, d = symbols[s + 3] & kSymbolBits;
    out.push_back(static_cast<uint8_t>(a << 2 | b >> 4));
    out.push_back(static_cast<uint8_t>((b & 0x0F) << 4 | c >> 2));
    out.push_back(static_cast<uint8_t>((c & 0x03) << 6 | d));
  }
}

namespace DrvLib {

int32_t ReadCDText(MMDevice& device, std::vector<CDTextFields>& records) {
  constexpr uint8_t kFormatCDText = 5;
  constexpr size_t kHeaderSize = 4;
  // Eight blocks (languages) of 256 packs are all that a lead-in holds. They are asked for at
  // once: a shorter answer's length field is cut to what came, so it cannot tell the rest.
  constexpr size_t kMaxPackBytes = 8 * kMaxPacks * sizeof(CDTextPack);
  records.clear();

  std::vector<uint8_t> answer(kHeaderSize + kMaxPackBytes);
  if (!device.ReadTOC(kFormatCDText, answer, 0, false, 0)) {
    return SenseToResultCode(device.GetSenseCode());
  }
  // The data length counts the bytes after itself; what it claims beyond the answer is not
  // there.
  const core::ByteView view(answer);
  const size_t length = view.read<Be16>(0);
  if (length == 0) return VX_OK;
  const auto received = view.first(length + 2);
  CDTextPackDecoder decoder;
  if (received.size() > kHeaderSize) decoder.AddPacks(received.slice(kHeaderSize).bytes());
  if (!decoder.IsComplete()) return VX_NO_CD_TEXT;
  records = decoder.Records();
  return VX_OK;
}

}  // namespace DrvLib
