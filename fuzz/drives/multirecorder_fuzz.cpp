// The multi-recorder's readers of a drive's bytes: the mode page in a MODE SENSE reply, the
// identification in an INQUIRY reply and the sense of a failed command. An input is a reply,
// its first byte the page looked for. Beyond not crashing: a page found lies inside the reply
// and is the one asked for; a drive name has its fixed shape and no control characters; the
// fixed sense says what the drive's sense said.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "fuzz_check.h"
#include "multirecorder/commands.h"
#include "multirecorder/device.h"
#include "platform/scsi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t page = data[0] & 0x3F;
  const std::span<const uint8_t> reply(data + 1, size - 1);

  if (const auto found = multirecorder::LocateModePage(reply, page)) {
    FUZZ_CHECK(found->length >= 2 && found->offset + found->length <= reply.size());
    FUZZ_CHECK((reply[found->offset] & 0x3F) == page);
    FUZZ_CHECK(found->length <= reply[found->offset + 1] + 2u);
  }

  const std::string name = multirecorder::FormatDriveName('E', reply);
  // "E: " and then vendor, product and revision, each with a space behind.
  FUZZ_CHECK(name.size() == (reply.size() < 36 ? 6 : 6 + 8 + 16 + 4));
  for (const char c : name) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);

  const multirecorder::Sense fixed = multirecorder::FixedSense(reply);
  std::array<uint8_t, sizeof fixed> bytes;
  std::memcpy(bytes.data(), &fixed, sizeof fixed);
  if (!platform::scsi::IsSenseData(reply)) {
    FUZZ_CHECK(bytes == decltype(bytes){});
  } else if ((reply[0] & 0x7F) == 0x70 || (reply[0] & 0x7F) == 0x71) {
    const size_t kept = std::min(reply.size(), bytes.size());
    FUZZ_CHECK(std::equal(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(kept),
                          bytes.begin()));
  } else {
    const auto parsed = platform::scsi::ParseSense(reply);
    FUZZ_CHECK(fixed.errorCode == ((reply[0] & 0x7F) == 0x73 ? 0x71 : 0x70));
    FUZZ_CHECK(fixed.senseKey == parsed.key && fixed.additionalSenseCode == parsed.asc &&
               fixed.additionalSenseQualifier == parsed.ascq);
  }
  return 0;
}
