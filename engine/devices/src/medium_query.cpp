#include "medium_query.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "devices/device_result.h"
#include "devices/medium_type.h"
#include "devices/tracks.h"

namespace DrvLib {
namespace {

// Zeroes the bytes of a drive's answer past the `covered` ones; the count kept.
template <typename Block>
size_t KeepCovered(Block& block, size_t covered) {
  const size_t valid = std::min(covered, sizeof(Block));
  std::memset(reinterpret_cast<uint8_t*>(&block) + valid, 0, sizeof(Block) - valid);
  return valid;
}

// The bytes of `buffer` that a big-endian 16-bit length field at `field` covers: the field
// counts the bytes after itself.
core::ByteView Covered(std::span<uint8_t> buffer, size_t field) {
  if (buffer.size() < field + 2) return core::ByteView(buffer.first(0));
  const size_t length = size_t{buffer[field]} << 8 | buffer[field + 1];
  const size_t valid = std::min(field + 2 + length, buffer.size());
  std::fill(buffer.begin() + static_cast<ptrdiff_t>(valid), buffer.end(), uint8_t{0});
  return core::ByteView(buffer.first(valid));
}

// TEST UNIT READY after a command that did not come back.
constexpr Milliseconds kReadyCheck{5000};

}  // namespace

int32_t DeviceSenseToResultCode(const MMDevice& device) {
  return SenseToResultCode(device.GetSenseCode());
}

bool IsDiscUnreachable(const SenseCode& sense) {
  static constexpr uint8_t kNoMedium = 0x3A;
  static constexpr uint8_t kMediumChanged = 0x28;
  static constexpr uint8_t kReset = 0x29;
  const uint8_t key = sense.key & 0x0F;
  if (key == Sense::kKeyAbortedCommand) return true;
  switch (sense.asc) {
    case kNoMedium:
    case Sense::kAscNotReady:
    case Sense::kAscCommunication:
    case kMediumChanged:
    case kReset:
      return true;
    default:
      return key == 0 && sense.asc == 0 && sense.ascq == 0;
  }
}

bool MediumQuery::Check(bool ok) {
  if (ok || lost_ != VX_OK) return ok;
  const SenseCode sense = device_.GetSenseCode();
  if (!IsDiscUnreachable(sense)) return ok;
  // Some paths to a drive fail a command that they cannot carry (a host adapter error, where
  // the drive itself would have refused it as ILLEGAL REQUEST). While the unit still answers,
  // the disc is there: that one command goes unanswered and the question goes on. A command
  // that timed out may have left the drive busy, and ends the question.
  const bool notCarried = (sense.key & 0x0F) == Sense::kKeyAbortedCommand &&
                          sense.asc == Sense::kAscCommunication &&
                          sense.ascq == Sense::kAscqCommunicationFailure;
  if (notCarried && device_.TestUnitReady(kReadyCheck)) return ok;
  lost_ = SenseToResultCode(sense);
  return ok;
}

uint8_t MediumQuery::Code() {
  if (!code_) code_ = device_.GetMediumType();
  return *code_;
}

const std::optional<DiscStatusBlock>& MediumQuery::DiscInformation() {
  if (!discAsked_) {
    discAsked_ = true;
    DiscStatusBlock block{};
    if (Check(device_.ReadDiscInformation(block))) {
      KeepCovered(block, size_t{2} + block.dataLength);
      disc_ = block;
    }
  }
  return disc_;
}

std::optional<TrackInformation> MediumQuery::TrackInfo(uint32_t track) {
  static constexpr uint8_t kByTrackNumber = 1;
  TrackInformation info{};
  if (!Check(device_.ReadTrackInformation(track, info, kByTrackNumber))) return std::nullopt;
  const size_t valid = KeepCovered(info, size_t{2} + info.dataLength);
  // Older drives end the answer before the last recorded address.
  if (valid < offsetof(TrackInformation, freeBlocks)) info.validity &= ~0x01;
  if (valid < offsetof(TrackInformation, trackHigh)) info.validity &= ~0x02;
  return info;
}

std::optional<core::ByteView> MediumQuery::Toc(uint8_t format, std::span<uint8_t> buffer,
                                               bool msf) {
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  if (!Check(device_.ReadTOC(format, buffer, 0, msf, 0))) return std::nullopt;
  return Covered(buffer, 0);
}

std::optional<core::ByteView> MediumQuery::SubChannel(uint8_t format, std::span<uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  if (!Check(device_.ReadSubChannel(format, 0, buffer))) return std::nullopt;
  return Covered(buffer, 2);
}

std::optional<core::ByteView> MediumQuery::DiscStructure(uint8_t mediaType, uint8_t format,
                                                         std::span<uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  if (!Check(device_.ReadDVDStructure(mediaType, 0, format, buffer))) return std::nullopt;
  return Covered(buffer, 0);
}

std::optional<FormatCapacity> MediumQuery::FormatCapacityOf() {
  FormatCapacity capacity;
  if (!Check(device_.GetFormatCapacity(capacity))) return std::nullopt;
  return capacity;
}

std::optional<Capacity> MediumQuery::CapacityOf() {
  Capacity capacity;
  if (!Check(device_.ReadCapacity(capacity))) return std::nullopt;
  return capacity;
}

bool MediumQuery::Read(int32_t lba, std::span<uint8_t> sector) {
  std::fill(sector.begin(), sector.end(), uint8_t{0});
  return Check(device_.Read10(lba, 1, sector));
}

bool MediumQuery::ReadRaw(int32_t lba, std::span<uint8_t> sector) {
  static constexpr uint8_t kWholeSector = 0xF8;  // sync, all headers, user data, EDC/ECC
  std::fill(sector.begin(), sector.end(), uint8_t{0});
  return Check(device_.ReadCD(lba, 1, kWholeSector, 0, sector));
}

uint16_t MediumQuery::SessionCount() {
  const auto& disc = DiscInformation();
  if (!disc || disc->DiscStatus() == VX_MEDIUM_STATUS_EMPTY) return 0;
  return SessionCountOf(*disc);
}

uint16_t MediumQuery::TrackCount() {
  const auto& disc = DiscInformation();
  if (!disc || disc->DiscStatus() == VX_MEDIUM_STATUS_EMPTY) return 0;
  const uint16_t last = disc->LastTrackInLastSession();
  const bool openSession = disc->LastSessionState() == VX_SESSION_STATUS_EMPTY;
  return (openSession && last != 0) ? static_cast<uint16_t>(last - 1) : last;
}

uint16_t MediumQuery::TrackLimit() {
  const uint16_t cap = IsCD(Code()) ? kMaxCDTracks : kMaxTracks;
  const auto& disc = DiscInformation();
  return disc ? std::min(disc->LastTrackInLastSession(), cap) : cap;
}

}  // namespace DrvLib
