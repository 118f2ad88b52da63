/*
 * Builds the Q sub-channel data of a CD session and spreads it over raw sub-channel bytes. The
 * free functions make ten-byte Q frames for a catalogue number or an ISRC, append the CRC, and
 * write the result bit by bit into a sector's sub-channel block. The lead-in builder picks the
 * track starts and the lead-out from a cue sheet, turns them into pointer frames, and repeats
 * these until every lead-in sector has its own frame. The pointer lists must be complete before
 * the table is laid out, since only then are running times and CRCs added.
 */
#include "jobs/raw_sub_channel.h"

#include <algorithm>

#include "core/crc16.h"
#include "core/exception.h"
#include "devices/device_result.h"
#include "devices/write_address.h"
#include "vxdata.h"

namespace Projects {
namespace {

constexpr uint8_t kAdrPosition = 1, kAdrCatalogue = 2, kAdrISRC = 3, kAdrMode5 = 5;
constexpr uint8_t kPointFirstTrack = 0xA0, kPointLastTrack = 0xA1, kPointLeadOut = 0xA2;
constexpr uint8_t kPointNextArea = 0xB0, kPointFirstLeadIn = 0xC0;
constexpr uint8_t kEndOfSession = 0xAB;
constexpr int32_t kOneMinute = 4500;
// Lead-in times above 90 minutes map to negative addresses: 99:59:74 is frame 449999, and 449999 -
// 450150 = -151.
constexpr int32_t kLastLeadInLba = -151;  // 99:59:74
constexpr int kCopiesPerPass = 3;

bool IsUnwritable(MSFTime t) { return t.minute == 0xFF && t.second == 0xFF && t.frame == 0xFF; }

// IEC 60908 17.5.3: '0'-'9' are 0-9, 'A'-'Z' 17-42; anything else is taken as 0.
uint8_t ISRCCode(char16_t c) {
  if (c >= u'0' && c <= u'9') return static_cast<uint8_t>(c - u'0');
  if (c >= u'A' && c <= u'Z') return static_cast<uint8_t>(c - u'A' + 17);
  return 0;
}

// Goes through the sector address so that frames carry into seconds and minutes.
MSFTime Plus(MSFTime t, int32_t frames) { return MSFTime(LbaOf(t) + frames, 150); }

}  // namespace

// Holds for values up to 99, which fill both nibbles: 59 becomes 0x59.
uint8_t QBcd(uint8_t v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); }

void PutQTime(QData& q, size_t at, MSFTime t) {
  q[at] = QBcd(t.minute);
  q[at + 1] = QBcd(t.second);
  q[at + 2] = QBcd(t.frame);
}

// The CRC is stored inverted with its high byte first, right behind the ten data bytes it covers.
QBytes WithQCrc(const QData& data) {
  QBytes q{};
  std::ranges::copy(data, q.begin());
  const uint16_t crc = static_cast<uint16_t>(~UpdateCRC16(0, data));
  q[10] = static_cast<uint8_t>(crc >> 8);
  q[11] = static_cast<uint8_t>(crc);
  return q;
}

// Q is bit 6 of each sub-channel byte, sent highest bit first. With q[0] = 0x41, block[1] and
// block[7] get 0x40 and the other six of the first eight get 0. The bits of block named in `keep`
// survive; the rest are cleared.
void PackQIntoSubchannel(std::span<const uint8_t, kQFrameBytes> q,
                         std::span<uint8_t, kRawSubBytes> block, uint8_t keep) {
  for (size_t i = 0; i < kRawSubBytes; ++i) {
    const uint8_t bit = (q[i / 8] >> (7 - i % 8)) & 1;
    block[i] = static_cast<uint8_t>((block[i] & keep) | bit << 6);
  }
}

void ExpandPQSubchannel(std::span<const uint8_t, 16> pq, std::span<uint8_t, kRawSubBytes> block) {
  // The copy is taken before the fill, so pq may overlap block.
  std::array<uint8_t, 16> copy{};
  std::ranges::copy(pq, copy.begin());
  // The top bit of byte 15 holds P for the whole sector. It is set in every byte first, and the
  // 0x80 mask then keeps it while Q is packed in.
  std::ranges::fill(block, (copy[15] & 0x80) ? uint8_t{0x80} : uint8_t{0});
  PackQIntoSubchannel(std::span<const uint8_t, kQFrameBytes>(copy.data(), kQFrameBytes), block,
                      0x80);
}

// Packs two digits per byte, with the thirteenth alone in a high nibble: "1234567890123" gives 12
// 34 56 78 90 12 30. A length other than 13 throws.
QData MakeCatalogQ(std::u16string_view mcn) {
  if (mcn.size() != 13) throw KException(VX_GENERAL_ERROR, u"Catalog number is invalid");
  QData q{};
  q[0] = kAdrCatalogue;  // control 0
  for (size_t pair = 0; pair < 6; ++pair) {
    const char16_t hi = mcn[2 * pair], lo = mcn[2 * pair + 1];
    q[1 + pair] = static_cast<uint8_t>((hi & 0x0F) << 4 | ((lo - 0x30) & 0x0F));
  }
  q[7] = static_cast<uint8_t>((mcn[12] & 0x0F) << 4);
  return q;
}

// An empty code yields no frame; a shorter one than twelve characters is filled up with zeros.
std::optional<QData> MakeISRCQ(uint8_t control, std::u16string_view isrc) {
  if (isrc.empty()) return std::nullopt;
  std::array<uint8_t, 12> c{};
  for (size_t i = 0; i < c.size() && i < isrc.size(); ++i) c[i] = ISRCCode(isrc[i]);
  QData q{};
  q[0] = static_cast<uint8_t>(control << 4 | kAdrISRC);
  // The first five characters take six bits each, from bit 31 down, leaving the two lowest bits
  // zero. A code starting "AA0" has the values 17, 17 and 0, so q[1] is 0x45 and q[2] is 0x10.
  const uint32_t packed = uint32_t{c[0]} << 26 | uint32_t{c[1]} << 20 | uint32_t{c[2]} << 14 |
                          uint32_t{c[3]} << 8 | uint32_t{c[4]} << 2;
  q[1] = static_cast<uint8_t>(packed >> 24);
  q[2] = static_cast<uint8_t>(packed >> 16);
  q[3] = static_cast<uint8_t>(packed >> 8);
  q[4] = static_cast<uint8_t>(packed);
  q[5] = static_cast<uint8_t>(c[5] << 4 | (c[6] & 0x0F));
  q[6] = static_cast<uint8_t>(c[7] << 4 | (c[8] & 0x0F));
  q[7] = static_cast<uint8_t>(c[9] << 4 | (c[10] & 0x0F));
  const char16_t last = isrc.size() >= 12 ? isrc[11] : u'\0';
  const bool plain = (last >= u'0' && last <= u'9') || (last >= u'A' && last <= u'Z');
  q[8] = plain ? static_cast<uint8_t>((c[11] & 0x0F) << 4) : uint8_t{0};
  return q;
}

// A first session's lead-in runs up to and including 99:59:74, so its length follows from its
// start: 97:00:00 is address -13650 and gives 13500 sectors. A later session has a fixed minute.
int32_t LeadInSectors(MSFTime start) {
  if (start.minute <= 90) return kOneMinute;
  return kLastLeadInLba - LbaOf(start) + 1;
}

int32_t LeadInBuilder::Build(DrvLib::MMDevice& device, MSFTime leadInStart,
                             const std::vector<DAOCueSheetEntryEx>& entries,
                             const KWideString& catalogue, bool anotherSessionFollows) {
  if (IsUnwritable(leadInStart)) return VX_DISC_NOT_WRITABLE;
  MSFTime lastLeadOut;
  if (!DrvLib::GetLeadOutLocation(device, lastLeadOut)) {
    return DrvLib::DeviceSenseToResultCode(device);
  }
  if (IsUnwritable(lastLeadOut)) return VX_DISC_NOT_WRITABLE;
  BuildWith(leadInStart, lastLeadOut, entries, catalogue, anotherSessionFollows);
  return VX_OK;
}

void LeadInBuilder::BuildWith(MSFTime leadInStart, MSFTime lastLeadOut,
                              const std::vector<DAOCueSheetEntryEx>& entries,
                              const KWideString& catalogue, bool anotherSessionFollows) {
  // All results of an earlier build are replaced here, so one builder can serve several sessions.
  leadInStart_ = leadInStart;
  lastLeadOut_ = lastLeadOut;
  toc_.clear();
  mode5_.clear();
  catalogue_ = {};
  // The tracks' index 1 and the lead-out.
  std::vector<DAOCueSheetEntry> points;
  for (const auto& e : entries) {
    const DAOCueSheetEntry& c = e.entry;
    if (c.IsPositionEntry() && c.Index() == 1 && c.trackBCD != kEndOfSession &&
        c.trackBCD != DAOCueSheetEntry::kLeadIn) {
      points.push_back(c);
    }
  }
  // From here on, the first point is the first track, the last but one is the last track, and the
  // last is the lead-out.
  if (points.size() < 2 || points.back().trackBCD != DAOCueSheetEntry::kLeadOut) {
    throw KException(VX_GENERAL_ERROR, u"The session has no track or no lead-out");
  }
  BuildTOCEntries(points);
  if (anotherSessionFollows) BuildMode5Entries(points.back().GetMSF(), points.front().Control());
  if (!catalogue.IsEmpty()) catalogue_ = MakeCatalogQ(catalogue.str());
  BuildTable();
}

void LeadInBuilder::BuildTOCEntries(const std::vector<DAOCueSheetEntry>& points) {
  const uint8_t control = points.front().Control();
  // Byte 1 stays 0, which marks the lead-in. Bytes 3 to 5 are left for the running time that
  // BuildTable fills in for each copy.
  const auto pointer = [&](uint8_t ctl, uint8_t point, MSFTime p) {
    QData q{};
    q[0] = static_cast<uint8_t>(ctl << 4 | kAdrPosition);
    q[2] = point;
    PutQTime(q, 7, p);
    return q;
  };
  const DAOCueSheetEntry& lastTrack = points[points.size() - 2];
  // PSEC of A0 is the disc type: 00h whatever the tracks hold.
  toc_.push_back(pointer(control, kPointFirstTrack, MSFTime(points.front().Track(), 0, 0)));
  // The track number travels in the minute field, so tracks 1 to 12 give 01 in A0 and 12 here.
  toc_.push_back(pointer(control, kPointLastTrack, MSFTime(lastTrack.Track(), 0, 0)));
  toc_.push_back(pointer(control, kPointLeadOut, points.back().GetMSF()));
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    toc_.push_back(pointer(points[i].Control(), points[i].trackBCD, points[i].GetMSF()));
  }
}

// A start above 90 minutes marks the first session, whose lead-out is 6750 frames long instead of
// 2250. With the lead-in added, a lead-out at 20:00:00 puts the next program area at 22:30:00 for
// the first session and at 21:30:00 for a later one.
void LeadInBuilder::BuildMode5Entries(MSFTime leadOutStart, uint8_t control) {
  const bool first = leadInStart_.minute > 90;
  const uint8_t head = static_cast<uint8_t>(control << 4 | kAdrMode5);
  // The next possible program area: after this session's lead-out and the next lead-in.
  const MSFTime next = Plus(leadOutStart, (first ? 6750 : 2250) + kOneMinute);
  QData b0{};
  b0[0] = head;
  b0[2] = kPointNextArea;
  PutQTime(b0, 3, next);
  // Must equal the number of mode 5 frames pushed here: B0 and C0 for the first session, B0 alone
  // otherwise.
  b0[6] = first ? 2 : 1;
  PutQTime(b0, 7, lastLeadOut_);
  mode5_.push_back(b0);
  if (first) {
    QData c0{};
    c0[0] = head;
    c0[2] = kPointFirstLeadIn;
    PutQTime(c0, 7, leadInStart_);
    mode5_.push_back(c0);
  }
}

void LeadInBuilder::BuildTable() {
  const auto n = static_cast<size_t>(LeadInSectors(leadInStart_));
  // A catalogue frame has a nonzero first byte, so zero means that none was set.
  const bool hasCatalogue = catalogue_[0] != 0;
  table_.clear();
  table_.reserve(n * kQFrameBytes);
  MSFTime t = leadInStart_;
  // Every frame passes through here, which keeps t equal to the time of the sector that the next
  // frame will occupy.
  const auto add = [&](const QData& q) {
    const QBytes frame = WithQCrc(q);
    table_.insert(table_.end(), frame.begin(), frame.end());
    ++t;
  };
  size_t tocIndex = 0, mode5Index = 0;
  // A pass writes three copies of one pointer, then three of one mode 5 frame if there are any,
  // and a catalogue frame on even passes. Both lists wrap around independently.
  for (size_t pass = 0; table_.size() < n * kQFrameBytes; ++pass) {
    for (int copy = 0; copy < kCopiesPerPass; ++copy) {
      QData q = toc_[tocIndex];
      PutQTime(q, 3, t);
      add(q);
    }
    tocIndex = (tocIndex + 1) % toc_.size();
    if (!mode5_.empty()) {
      for (int copy = 0; copy < kCopiesPerPass; ++copy) add(mode5_[mode5Index]);
      mode5Index = (mode5Index + 1) % mode5_.size();
    }
    // A catalogue frame takes a lead-in sector of its own, so the running time steps over it
    // as over every other frame: the times of the frames after it stay those of their sectors.
    if (hasCatalogue && pass % 2 == 0) add(catalogue_);
  }
  // The last pass may run up to six frames over, which are cut off.
  table_.resize(n * kQFrameBytes);
}

}  // namespace Projects
