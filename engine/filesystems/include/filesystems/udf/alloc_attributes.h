#pragma once
// FileSys::UDFLib::AllocAttributes: where a node of a session already on a disc was recorded
// (its entry, its extents), so that a later session can point at the same data.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/fs_object.h"
#include "filesystems/extent_list.h"

namespace FileSys::UDFLib {

struct AllocAttributes final : IAttribute {
  static constexpr AttributeKey kKey{"UDFAllocAttributes"};

  std::unique_ptr<IAttribute> Clone() const override {
    return std::make_unique<AllocAttributes>(*this);
  }
  // A node that a new session writes afresh under this id.
  void SetUniqueID(uint64_t id) {
    entryRecorded = extentsRecorded = false;
    writeEntry = writeData = true;
    uniqueId = id;
  }

  bool entryRecorded = false;
  bool extentsRecorded = false;
  // Physical sectors, each length with the allocation descriptor's extent type in its top two
  // bits (ECMA-167 4/14.14.1.1); partition reference 0.
  ExtentList extents;
  uint32_t entrySector = 0;
  // Where the data starts inside the entry's sector when the entry embeds it, else 0.
  uint16_t embeddedOffset = 0;
  // The embedded bytes themselves, when the reader kept them: a later session cannot point
  // into an old entry, so it embeds them again.
  std::vector<uint8_t> embeddedData;
  bool writeEntry = true;
  bool writeData = true;
  uint64_t uniqueId = 0;
};

// ECMA-167 4/14.14.1.1: the top two bits of an extent's length are its type.
inline constexpr uint32_t kExtentLengthMask = 0x3FFFFFFF;
inline constexpr uint32_t kExtentTypeShift = 30;
enum ExtentType : uint32_t {
  kExtentRecorded = 0,
  kExtentAllocated = 1,    // allocated, not recorded: reads as zeros
  kExtentUnallocated = 2,  // neither: a hole
  kExtentContinuation = 3,
};
inline uint32_t ExtentTypeOf(uint32_t length) { return length >> kExtentTypeShift; }

}  // namespace FileSys::UDFLib
