#include "mode_pages.h"

namespace platform::simulator {

size_t BlockBytes(uint8_t type) {
  switch (type) {
    case block_type::kRaw2352:
      return 2352;
    case block_type::kRawPwPacked:
    case block_type::kRawPw:
      return 2448;
    case block_type::kMode1:
    case block_type::kMode2Form1:
      return 2048;
    case block_type::kMode2:
      return 2336;
    case block_type::kMode2Form1Subheader:
      return 2056;
    case block_type::kMode2Form2:
      return 2324;
    case block_type::kMode2Mixed:
      return 2332;
    default:
      return 0;
  }
}

uint8_t DefaultWriteType(MediumType type) {
  return Info(type).family == Family::Cd ? write_type::kTrackAtOnce : write_type::kIncremental;
}

Outcome CheckWriteParameters(const WriteParametersPage& page, MediumType medium) {
  const auto& m = Info(medium);
  if (page.MultiSession() == 2) return sense::kInvalidFieldInParameters;
  if (page.TestWrite() && !m.testWrite && medium != MediumType::None)
    return sense::kInvalidFieldInParameters;
  const uint8_t type = page.WriteType();
  const uint8_t block = page.DataBlockType();
  const bool dashR =
      medium == MediumType::DvdR || medium == MediumType::DvdRDl || medium == MediumType::DvdRw;
  if (m.family == Family::Cd && m.recording != Recording::ReadOnly) {
    switch (type) {
      case write_type::kTrackAtOnce:
        if (block != block_type::kRaw2352 &&
            (block < block_type::kMode1 || block > block_type::kMode2Mixed))
          return sense::kInvalidFieldInParameters;
        break;
      case write_type::kSessionAtOnce:
        break;  // the cue sheet gives each block's form
      case write_type::kRaw:
        if (block != block_type::kRawPwPacked && block != block_type::kRawPw)
          return sense::kInvalidFieldInParameters;
        break;
      default:
        return sense::kInvalidFieldInParameters;
    }
  } else if (dashR) {
    if (type != write_type::kIncremental && type != write_type::kSessionAtOnce)
      return sense::kInvalidFieldInParameters;
    if (block != block_type::kMode1) return sense::kInvalidFieldInParameters;
  }
  return std::nullopt;
}

}  // namespace platform::simulator
