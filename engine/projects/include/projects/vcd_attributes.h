#pragma once
// What a video CD keeps on the nodes of its compilation: VCDAttributes on every file (play
// time, the CD-ROM XA sub-header of its sectors, the play-list keys and time-out) and
// VCDAVFlags on every analysed MPEG file (which packs are video and which audio).
//
// An entry index names an entry of the compilation: 0 .. sequences - 1 the motion sequence at
// that position in the MPEG folder, 1000 + k the still item at position k in the segment
// folder, kNoEntry none.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/fs_object.h"

namespace Projects {

inline constexpr int32_t kNoEntry = 0xFFFF;
inline constexpr int32_t kFirstStillEntry = 1000;
// The PSD wait byte: wait for ever.
inline constexpr uint8_t kWaitForEver = 255;

// CD-ROM XA sub-header (the four bytes that every Mode 2 sector carries twice).
struct XASubHeader {
  uint8_t fileNumber = 0;
  uint8_t channel = 0;
  uint8_t subMode = 0;
  uint8_t coding = 0;
};

// The XA sub-mode bits (CD-ROM XA 4.3.2.3).
namespace SubMode {
inline constexpr uint8_t kEndOfRecord = 0x01;
inline constexpr uint8_t kVideo = 0x02;
inline constexpr uint8_t kAudio = 0x04;
inline constexpr uint8_t kData = 0x08;
inline constexpr uint8_t kTrigger = 0x10;
inline constexpr uint8_t kForm2 = 0x20;
inline constexpr uint8_t kRealTime = 0x40;
inline constexpr uint8_t kEndOfFile = 0x80;
}  // namespace SubMode

struct VCDAttributes final : FileSys::IAttribute {
  static constexpr FileSys::AttributeKey kKey{"VCDAttributes"};
  std::unique_ptr<FileSys::IAttribute> Clone() const override {
    return std::make_unique<VCDAttributes>(*this);
  }

  XASubHeader subHeader;
  uint16_t playMinutes = 0;  // hours x 60 + minutes
  uint16_t playSeconds = 0;
  uint16_t playFrames = 0;
  bool pal = false;         // the frame rate, truncated, is 25
  bool mpeg = false;        // an analysed MPEG file
  bool systemFile = false;  // INFO, ENTRIES, LOT, PSD, TRACKS, SEARCH
  std::vector<std::array<uint8_t, 3>> scanPoints;
  std::map<int32_t, int32_t> keys;    // play-list key 1..99 -> target entry
  int32_t defaultTarget = kNoEntry;   // key 101
  int32_t returnTarget = kNoEntry;    // key 102
  int32_t previousTarget = kNoEntry;  // key 103
  int32_t nextTarget = kNoEntry;      // key 104
  int32_t timeOutTarget = kNoEntry;
  uint8_t wait = kWaitForEver;
};

// One bit per 2324-byte pack of the file: true video, false audio.
struct VCDAVFlags final : FileSys::IAttribute {
  static constexpr FileSys::AttributeKey kKey{"VCDAVFlags"};
  explicit VCDAVFlags(std::vector<bool> packs = {}) : bits(std::move(packs)) {}
  std::unique_ptr<FileSys::IAttribute> Clone() const override {
    return std::make_unique<VCDAVFlags>(*this);
  }
  std::vector<bool> bits;
};

// The node's attributes, made with their defaults when it has none.
inline VCDAttributes& GetVCDAttributes(FileSys::FSObject& node) {
  if (auto* found = static_cast<VCDAttributes*>(node.GetAttribute(VCDAttributes::kKey))) {
    return *found;
  }
  auto made = std::make_unique<VCDAttributes>();
  VCDAttributes& ref = *made;
  node.AddAttribute(VCDAttributes::kKey, std::move(made));
  return ref;
}
inline const VCDAttributes* FindVCDAttributes(const FileSys::FSObject& node) {
  return static_cast<const VCDAttributes*>(node.GetAttribute(VCDAttributes::kKey));
}
inline const VCDAVFlags* FindVCDAVFlags(const FileSys::FSObject& node) {
  return static_cast<const VCDAVFlags*>(node.GetAttribute(VCDAVFlags::kKey));
}

// The PSD wait byte of a time-out in seconds: 0xFFFF for ever (255), 0 to 60 as they are,
// 61 to 2000 in steps of ten seconds above 60, anything else 254.
uint8_t TimeOutWaitByte(int32_t seconds);

}  // namespace Projects
