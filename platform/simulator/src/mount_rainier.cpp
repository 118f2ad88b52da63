#include "mount_rainier.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::simulator {
namespace {

constexpr int64_t kLeadInBlocks = 1280;
constexpr int64_t kUserBlocksPerPacket = 4352;
constexpr int64_t kSpareBlocksPerPacket = 256;
constexpr int64_t kSdtFromEnd = 288;
constexpr int64_t kSipFromEnd = 32;

// A table block: its signature, then nothing the host reads.
bool WriteTable(SectorStore& store, int64_t lba, const char (&signature)[4]) {
  std::array<uint8_t, kUserBytes> block{};
  std::memcpy(block.data(), signature, 3);
  return store.WriteUser(lba, block);
}

}  // namespace

int64_t MountRainierAddress(int64_t lba) {
  return lba + lba / kUserBlocksPerPacket * kSpareBlocksPerPacket + kLeadInBlocks;
}

std::optional<Disc> LoadMountRainierDisc(SectorStore& store, const DriveConfig& config,
                                         std::string* error) {
  const int64_t whole = Info(config.type).capacity;
  const int64_t end = config.capacity > 0 ? std::min(config.capacity, whole) : whole;
  if (end <= kLeadInBlocks + kSdtFromEnd) {
    if (error)
      *error = "a Mount Rainier disc needs more than " +
               std::to_string(kLeadInBlocks + kSdtFromEnd) + " blocks";
    return std::nullopt;
  }
  int64_t blocks = 0;
  if (config.image.empty() ? !store.Clear()
                           : !store.LoadImage(config.image, &blocks, error, MountRainierAddress)) {
    return std::nullopt;
  }
  if (blocks > 0 && MountRainierAddress(blocks - 1) >= end - kSdtFromEnd) {
    if (error) *error = "the image is larger than the Mount Rainier disc holds";
    return std::nullopt;
  }
  if (!WriteTable(store, end - kSdtFromEnd, "SDT") ||
      !WriteTable(store, end - kSipFromEnd, "SIP")) {
    if (error) *error = "cannot write the disc files";
    return std::nullopt;
  }
  return ClosedDisc(config.type, end);
}

}  // namespace platform::simulator
