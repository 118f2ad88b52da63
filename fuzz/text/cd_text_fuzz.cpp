// CD-Text packs as a drive hands them over: the first byte says whether the packs come as they
// are (READ TOC format 5) or as the 6-bit symbols of the R-W sub-channel; the rest is split into
// pieces, one read each. Beyond not crashing: the records once complete are the disc and at most
// 99 tracks, every text is bounded by the payloads that came, and records whose texts fit the
// packs encode into packs that decode to the same records.
#include <cstdint>
#include <span>
#include <vector>

#include "core/exception.h"
#include "core/format.h"
#include "devices/cd_text.h"
#include "fuzz_check.h"
#include "pieces.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Choices choices({data, size});
  const bool symbols = (choices.Byte() & 1) != 0;
  CDTextPackDecoder decoder;
  size_t packs = 0;
  std::vector<uint8_t> bytes;
  for (const auto piece : fuzz::SplitPieces(choices.Rest())) {
    if (symbols) {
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
  const auto& records = decoder.Records();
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
