// Sense data as SPC-4 4.5 lays it out: fixed format (response code 70h current, 71h deferred)
// and descriptor format (72h current, 73h deferred).
#include <algorithm>
#include <cstddef>

#include "platform/scsi.h"

namespace platform::scsi {
namespace {

enum class Format { None, Fixed, Descriptor };

Format FormatOf(std::span<const uint8_t> sense) {
  if (sense.empty()) return Format::None;
  switch (sense[0] & 0x7F) {
    case 0x70:
    case 0x71:
      return sense.size() > 2 ? Format::Fixed : Format::None;  // the key is in byte 2
    case 0x72:
    case 0x73:
      return sense.size() > 1 ? Format::Descriptor : Format::None;  // the key is in byte 1
    default:
      return Format::None;
  }
}

uint8_t ByteAt(std::span<const uint8_t> bytes, size_t offset) {
  return offset < bytes.size() ? bytes[offset] : 0;
}

}  // namespace

bool IsSenseData(std::span<const uint8_t> sense) { return FormatOf(sense) != Format::None; }

SenseCode ParseSense(std::span<const uint8_t> sense) {
  switch (FormatOf(sense)) {
    case Format::Fixed: {
      // Byte 7 holds the number of bytes after it; ASC and ASCQ (bytes 12 and 13) count only
      // where the drive says it sent them.
      const auto valid = sense.first(std::min<size_t>(sense.size(), 8u + ByteAt(sense, 7)));
      return {static_cast<uint8_t>(sense[2] & 0x0F), ByteAt(valid, 12), ByteAt(valid, 13)};
    }
    case Format::Descriptor:
      return {static_cast<uint8_t>(sense[1] & 0x0F), ByteAt(sense, 2), ByteAt(sense, 3)};
    case Format::None:
      break;
  }
  return {};
}

}  // namespace platform::scsi
