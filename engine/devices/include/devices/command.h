#pragma once
// One command as the device layer hands it to a transport: its command block and its data.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace DrvLib {

// A command descriptor block (SPC-4 4.2): the operation code in byte 0, big-endian fields.
struct CommandDescriptor {
  std::array<uint8_t, 16> bytes{};
  uint8_t length = 0;  // 6, 10 or 12

  CommandDescriptor(uint8_t operationCode, uint8_t cdbLength) : length(cdbLength) {
    bytes[0] = operationCode;
  }
  uint8_t OperationCode() const { return bytes[0]; }

  CommandDescriptor& Byte(size_t at, uint8_t value) {
    bytes.at(at) = value;
    return *this;
  }
  CommandDescriptor& Be16(size_t at, uint16_t value) {
    return Byte(at, static_cast<uint8_t>(value >> 8)).Byte(at + 1, static_cast<uint8_t>(value));
  }
  CommandDescriptor& Be24(size_t at, uint32_t value) {
    return Byte(at, static_cast<uint8_t>(value >> 16)).Be16(at + 1, static_cast<uint16_t>(value));
  }
  CommandDescriptor& Be32(size_t at, uint32_t value) {
    return Be16(at, static_cast<uint16_t>(value >> 16)).Be16(at + 2, static_cast<uint16_t>(value));
  }
};

// The data of a command: none, a buffer the drive fills, or bytes sent to it.
struct DataTransfer {
  enum class Direction : uint8_t { kNone, kIn, kOut };

  Direction direction = Direction::kNone;
  std::span<uint8_t> in;
  std::span<const uint8_t> out;

  static DataTransfer None() { return {}; }
  static DataTransfer In(std::span<uint8_t> buffer) { return {Direction::kIn, buffer, {}}; }
  static DataTransfer Out(std::span<const uint8_t> data) { return {Direction::kOut, {}, data}; }
  size_t size() const { return direction == Direction::kIn ? in.size() : out.size(); }
};

}  // namespace DrvLib
