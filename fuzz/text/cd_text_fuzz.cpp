// CD-Text packs as a drive hands them over: the first byte says whether the packs come as they
// are or as the 6-bit symbols of the R-W sub-channel (the rest split into pieces, one read
// each), or as a drive's whole answer to READ TOC format 5, header and all. Beyond not crashing:
// the records once complete are the disc and at most 99 tracks, every text is bounded by the
// payloads that came, and records whose texts fit the packs encode into packs that decode to the
// same records.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "core/exception.h"
#include "core/format.h"
#include "devices/cd_text.h"
#include "engine/devices/fake_disc_device.h"
#include "fuzz_check.h"
#include "pieces.h"
#include "vxdata.h"

namespace {

// What the encoder makes of a record's empty titles.
std::vector<CDTextFields> WithTitles(std::vector<CDTextFields> records) {
  for (size_t n = 0; n < records.size(); ++n) {
    auto& title = records[n].fields[CDTextFields::kTitle];
    if (!title.IsEmpty()) continue;
    title = n == 0 ? KWideString(u"Audio disc") : core::Format(u"Track %d", n);
  }
  return records;
}

// A drive whose READ TOC format 5 answers with the input: the header, then the packs.
class Drive final : public DrvLib::fake::Device {
 public:
  explicit Drive(std::span<const uint8_t> answer) : answer_(answer) {}
  bool ReadTOC(uint8_t format, DrvLib::DataBuffer buffer, uint8_t, bool, uint8_t) override {
    FUZZ_CHECK(format == 5);
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    std::copy_n(answer_.begin(), std::min(answer_.size(), buffer.size()), buffer.begin());
    sent.assign(buffer.begin(), buffer.end());
    return Ok();
  }

  // The buffer as the engine got it back: a drive that sends less leaves the rest as it was.
  std::vector<uint8_t> sent;

 private:
  std::span<const uint8_t> answer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Choices choices({data, size});
  const uint8_t way = choices.Byte() % 3;
  std::vector<CDTextFields> records;
  size_t packs = 0;
  if (way == 2) {
    // The data length counts the bytes after itself; only the packs it covers count.
    Drive drive(choices.Rest());
    const int32_t result = DrvLib::ReadCDText(drive, records);
    FUZZ_CHECK(result == VX_OK || (result == VX_NO_CD_TEXT && records.empty()));
    if (records.empty()) return 0;
    const std::span<const uint8_t> sent(drive.sent);
    const size_t length = size_t{sent[0]} << 8 | sent[1];
    FUZZ_CHECK(length + 2 > 4);
    const auto covered = sent.first(std::min(sent.size(), length + 2)).subspan(4);
    CDTextPackDecoder decoder;
    decoder.AddPacks(covered);
    FUZZ_CHECK(decoder.IsComplete() && decoder.Records() == records);
    packs = covered.size() / sizeof(CDTextPack);
  } else {
    CDTextPackDecoder decoder;
    std::vector<uint8_t> bytes;
    for (const auto piece : fuzz::SplitPieces(choices.Rest())) {
      if (way == 1) {
        CDTextPacksFromSubchannel(piece, bytes);
        FUZZ_CHECK(bytes.size() == piece.size() / 24 * sizeof(CDTextPack));
        decoder.AddPacks(bytes);
        packs += bytes.size() / sizeof(CDTextPack);
      } else {
        decoder.AddPacks(piece);
        packs += piece.size() / sizeof(CDTextPack);
      }
    }
    if (!decoder.IsComplete()) {
      FUZZ_CHECK(decoder.Records().empty());
      return 0;
    }
    records = decoder.Records();
  }
  FUZZ_CHECK(!records.empty() && records.size() <= 100);
  // Three packs give the size information; the other payloads the texts, at most one unit a byte.
  FUZZ_CHECK(packs >= 3);
  for (int32_t field = 0; field < CDTextFields::kFieldCount; ++field) {
    size_t units = 0;
    for (const auto& record : records) units += record.fields[field].str().size();
    FUZZ_CHECK(units <= (packs - 3) * CDTextPack::kPayloadSize);
  }

  const auto expected = WithTitles(records);
  try {
    const CDTextPackEncoder encoder(records, true);
    std::vector<uint8_t> encoded;
    for (const CDTextPack& pack : encoder.Packs()) {
      FUZZ_CHECK(pack.crc == pack.ExpectedCRC());
      const auto* raw = reinterpret_cast<const uint8_t*>(&pack);
      encoded.insert(encoded.end(), raw, raw + sizeof pack);
    }
    CDTextPackDecoder again;
    again.AddPacks(encoded);
    FUZZ_CHECK(again.IsComplete());
    FUZZ_CHECK(again.Records() == expected);
  } catch (const KException&) {
    // More text than 256 packs hold: the encoder refuses it whole.
  }
  return 0;
}
