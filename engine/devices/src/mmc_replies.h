#pragma once
// Replies and parameter lists of the multimedia commands that the physical device reads or
// builds itself. Clauses are those of MMC-6 unless said otherwise.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "core/byte_order.h"

namespace DrvLib::Mmc {

// The bytes of a reply or parameter struct, which is made of bytes and byte-order fields.
template <typename T>
std::span<uint8_t> BytesOf(T& value) {
  static_assert(std::is_trivially_copyable_v<T> && alignof(T) == 1);
  return {reinterpret_cast<uint8_t*>(&value), sizeof(T)};
}

// A big-endian field of `size` bytes (at most 4) at `at`; the caller has checked the bounds.
inline uint32_t LoadBe(std::span<const uint8_t> bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value = value << 8 | bytes[at + i];
  return value;
}

inline void StoreBe(std::span<uint8_t> bytes, size_t at, size_t size, uint32_t value) {
  for (size_t i = 0; i < size; ++i) {
    bytes[at + size - 1 - i] = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

// 6.5.3: FORMAT UNIT parameter list: header and one format descriptor.
struct FormatParameterList {
  uint8_t reserved;
  uint8_t flags;
  Be16 descriptorLength;
  Be32 blocks;
  uint8_t formatType;
  std::array<uint8_t, 3> typeParameter;
};
static_assert(sizeof(FormatParameterList) == 12);

// 6.6.2: GET CONFIGURATION feature header, and the header of each feature descriptor.
struct FeatureHeader {
  Be32 dataLength;  // bytes after this field
  std::array<uint8_t, 2> reserved;
  Be16 currentProfile;
};
static_assert(sizeof(FeatureHeader) == 8);

struct FeatureDescriptorHeader {
  Be16 code;
  uint8_t versionFlags;  // version bits 2-5, persistent bit 1, current bit 0
  uint8_t additionalLength;
};
static_assert(sizeof(FeatureDescriptorHeader) == 4);

// 5.3.1: one entry of the profile list feature.
struct ProfileDescriptor {
  Be16 profile;
  uint8_t current;
  uint8_t reserved;
};
static_assert(sizeof(ProfileDescriptor) == 4);

// 6.24.3: READ FORMAT CAPACITIES: the list header, then capacity descriptors of 8 bytes, the
// first of them the current or maximum capacity.
struct CapacityListHeader {
  std::array<uint8_t, 3> reserved;
  uint8_t listLength;  // bytes of descriptors
};
static_assert(sizeof(CapacityListHeader) == 4);

struct CapacityDescriptor {
  Be32 blocks;
  uint8_t type;  // current descriptor: descriptor type bits 0-1; others: format type bits 2-7
  std::array<uint8_t, 3> parameter;  // block length, or a format type's parameter
};
static_assert(sizeof(CapacityDescriptor) == 8);

// 6.23.3: READ CAPACITY.
struct CapacityReply {
  Be32 lastBlock;
  Be32 blockLength;
};
static_assert(sizeof(CapacityReply) == 8);

// 6.25.3: READ BUFFER CAPACITY, bytes.
struct BufferCapacityReply {
  Be16 dataLength;
  std::array<uint8_t, 2> reserved;
  Be32 bufferLength;
  Be32 blankLength;
};
static_assert(sizeof(BufferCapacityReply) == 12);

// 6.8.2: GET PERFORMANCE header, and a write speed descriptor (type 03h, 6.8.2.6).
struct PerformanceHeader {
  Be32 dataLength;  // bytes after this field
  uint8_t flags;
  std::array<uint8_t, 3> reserved;
};
static_assert(sizeof(PerformanceHeader) == 8);

struct WriteSpeedDescriptor {
  uint8_t flags;
  std::array<uint8_t, 3> reserved;
  Be32 endLba;
  Be32 readSpeed;
  Be32 writeSpeed;
};
static_assert(sizeof(WriteSpeedDescriptor) == 16);

// 6.39.3: SET STREAMING performance descriptor; sizes in KB per the time in ms.
struct PerformanceDescriptor {
  uint8_t flags;
  std::array<uint8_t, 3> reserved;
  Be32 startLba;
  Be32 endLba;
  Be32 readSize;
  Be32 readTime;
  Be32 writeSize;
  Be32 writeTime;
};
static_assert(sizeof(PerformanceDescriptor) == 28);

// 6.31.3.7: REPORT KEY, key format 08h: the drive's region playback control state.
struct RpcStateReply {
  Be16 dataLength;
  std::array<uint8_t, 2> reserved;
  uint8_t state;       // user changes left bits 0-2, vendor resets left bits 3-5, type bits 6-7
  uint8_t regionMask;  // a clear bit is a region the drive plays
  uint8_t rpcScheme;
  uint8_t reserved7;
};
static_assert(sizeof(RpcStateReply) == 8);

// 6.37.3.5: SEND KEY, key format 06h: the preferred region.
struct RpcStructure {
  Be16 dataLength;  // 6
  std::array<uint8_t, 2> reserved;
  uint8_t preferredRegion;  // every bit set but the chosen region's
  std::array<uint8_t, 3> reserved5;
};
static_assert(sizeof(RpcStructure) == 8);

}  // namespace DrvLib::Mmc
