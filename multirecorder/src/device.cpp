#include "multirecorder/device.h"

#include <cstdio>

namespace multirecorder {

namespace {

// SPC 6.4.2: vendor (bytes 8-15), product (16-31) and revision (32-35) of standard INQUIRY
// data, each with control bytes shown as spaces.
struct Identification {
  std::string vendor, product, revision;
};

std::string Field(std::span<const uint8_t> inquiry, size_t from, size_t length) {
  std::string text;
  for (size_t i = from; i < from + length; ++i)
    text += inquiry[i] < 0x20 ? ' ' : static_cast<char>(inquiry[i]);
  return text;
}

Identification Identify(std::span<const uint8_t> inquiry) {
  if (inquiry.size() < 36) return {};
  return {Field(inquiry, 8, 8), Field(inquiry, 16, 16), Field(inquiry, 32, 4)};
}

}  // namespace

std::string FormatDriveName(char letter, std::span<const uint8_t> inquiry) {
  const auto id = Identify(inquiry);
  return std::string{letter} + ": " + id.vendor + " " + id.product + " " + id.revision + " ";
}

std::string FormatAspiDriveName(uint8_t adapter, uint8_t target, uint8_t unit, char letter,
                                std::span<const uint8_t> inquiry) {
  return std::to_string(adapter) + ":" + std::to_string(target) + ":" + std::to_string(unit) + "," +
         FormatDriveName(letter, inquiry);
}

char DriveLetterFromNumber(uint8_t number) {
  return number < 26 ? static_cast<char>('A' + number) : kUnknownLetter;
}

ScsiDevice::ScsiDevice() : tmpBuffer_(kTransferBufferSize) {}

ScsiDevice::~ScsiDevice() = default;

const DeviceEntry* ScsiDevice::Entry(uint8_t index) const {
  return index < devices_.size() ? &devices_[index] : nullptr;
}

}  // namespace multirecorder
