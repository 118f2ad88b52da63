#pragma once
// What the kernel tests share: command blocks sent straight through the platform's SCSI
// transport (the independent view of what a drive says), and the image in the CD-ROM drive.
// tests/kernel/run-in-guest boots the kernel with a CD-ROM drive holding QUILLMERE_TEST_DISC
// (/dev/sr0) and a recorder holding a blank DVD+R (/dev/sr1).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "platform/scsi.h"

namespace guest {

inline constexpr size_t kSector = 2048;

inline uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline platform::scsi::Reply Send(
    platform::scsi::Device& device, std::initializer_list<uint8_t> cdb,
    platform::scsi::Direction direction = platform::scsi::Direction::None,
    std::span<uint8_t> data = {}) {
  using namespace std::chrono_literals;
  platform::scsi::Command command;
  std::copy(cdb.begin(), cdb.end(), command.cdb.begin());
  command.cdbLength = static_cast<uint8_t>(cdb.size());
  command.direction = direction;
  command.data = data;
  command.timeout = 30s;
  return device.Execute(command);
}

// READ (10) of the sectors from `lba` that fill `data` (at most 64 KiB a command).
inline platform::scsi::Reply Read10(platform::scsi::Device& device, uint32_t lba,
                                    std::span<uint8_t> data) {
  const auto count = static_cast<uint16_t>(data.size() / kSector);
  return Send(device,
              {0x28, 0, static_cast<uint8_t>(lba >> 24), static_cast<uint8_t>(lba >> 16),
               static_cast<uint8_t>(lba >> 8), static_cast<uint8_t>(lba), 0,
               static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count), 0},
              platform::scsi::Direction::In, data);
}

inline std::string Describe(const platform::scsi::Reply& reply) {
  const auto sense = platform::scsi::ParseSense(reply.Sense());
  return "transport " + std::to_string(static_cast<int>(reply.transport)) + ", status " +
         std::to_string(reply.status) + ", host " + std::to_string(reply.hostStatus) + ", driver " +
         std::to_string(reply.driverStatus) + ", error " + std::to_string(reply.osError) +
         ", sense " + std::to_string(sense.key) + "/" + std::to_string(sense.asc) + "/" +
         std::to_string(sense.ascq);
}

// The image in the CD-ROM drive, whole sectors; empty (with a failure) when it cannot be read.
inline std::vector<uint8_t> TestDisc() {
  const char* path = std::getenv("QUILLMERE_TEST_DISC");
  if (!path) {
    ADD_FAILURE() << "QUILLMERE_TEST_DISC names the image in the CD-ROM drive";
    return {};
  }
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> image{std::istreambuf_iterator<char>(file), {}};
  if (image.empty() || image.size() % kSector != 0) {
    ADD_FAILURE() << path << ": no image of whole sectors";
    return {};
  }
  return image;
}

}  // namespace guest
