#pragma once
// What the disc holds, in two sparse files of the drive's folder: user.img with the 2048 user
// bytes of every recorded data block at address x 2048, so that any image reader can open what
// was burned, and raw.img with whole CD blocks (2352 bytes and 96 of sub-channel) where the
// user bytes are not all there is to keep: audio, Mode 2 and raw-written blocks.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "cd_sector.h"
#include "platform/files.h"

namespace platform::simulator {

class SectorStore {
 public:
  bool Open(const std::string& folder, std::string* error);

  bool WriteUser(int64_t lba, std::span<const uint8_t> data);
  // Unwritten blocks read as zeros.
  bool ReadUser(int64_t lba, std::span<uint8_t> out);
  bool WriteRaw(int64_t lba, std::span<const uint8_t> main, std::span<const uint8_t> sub);
  bool ReadRaw(int64_t lba, RawSector& main, SubChannel& sub);
  // Empties both files: the disc was blanked or formatted.
  bool Clear();
  // Where the image's sector n lies on the disc.
  using Placement = std::function<int64_t(int64_t)>;
  // Fills user.img from an ISO image, leaving zero runs as holes; `*blocks` gets its sector
  // count. Without `placement` sector n lies at address n and user.img ends with the image.
  bool LoadImage(const std::string& path, int64_t* blocks, std::string* error,
                 const Placement& placement = {});

 private:
  std::optional<files::File> user_, raw_;
};

}  // namespace platform::simulator
