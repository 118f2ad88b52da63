#pragma once
// The identity of a disc: tells whether the disc in a drive is the one a project imported.
#include <array>
#include <cstdint>
#include <memory>

namespace DrvLib {

class MMDevice;

class IDiscID {
 public:
  virtual ~IDiscID() = default;
  virtual bool Equals(const IDiscID& other) const = 0;
};

// The medium code, the first session and the user data of sectors 16, 32 and 128 (where a
// data disc keeps its volume descriptors and first directory). The medium code is not
// compared: the same disc reads as DVD-RW in one drive and as DVD-ROM in another.
class SingleDiscID final : public IDiscID {
 public:
  using Block = std::array<uint8_t, 2048>;
  static constexpr std::array<int32_t, 3> kSectors = {16, 32, 128};

  uint8_t mediumCode = 0;
  uint32_t firstSession = 0;
  std::array<Block, 3> blocks{};  // zero where a sector could not be read

  bool Equals(const IDiscID& other) const override;
};

// The identity of the disc in a ready device, once the medium information has given its medium
// code and session numbers: a disc that holds a session (`lastSession` not 0) adds the user
// data of the three sectors, read one at a time; a sector that cannot be read stays zero.
std::unique_ptr<SingleDiscID> MakeDiscID(MMDevice& device, uint8_t mediumCode,
                                         uint32_t firstSession, uint32_t lastSession);

// The identity of the disc in `device`, asked through the device's own commands so that every
// kind of device answers alike. Null when the unit is not ready within 5 s (no wait beyond
// that) or when its medium information cannot be had.
std::unique_ptr<IDiscID> GetDiscID(MMDevice& device);

}  // namespace DrvLib
