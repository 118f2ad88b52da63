#pragma once
// DrvLib::DiscReader: reads a run of sectors from a disc in blocks of up to 64 KiB and copes
// with read errors as the caller asked. With error correction, the drive retries and a block
// that fails is read again sector by sector; a sector that stays unreadable arrives as zeros
// and is reported. Without, a failing block ends the read. Either way a disc that is gone (or
// a command that never reached the drive) ends the read: zeros stand only for sectors that
// the disc itself could not give.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "devices/mm_device.h"

namespace DrvLib {

// The engine form of the read-error settings, copied by the reader.
struct ReadErrorParams {
  static constexpr uint8_t kMaxHardwareRetries = 20;

  uint8_t ErrorCorrection = 0;     // non-zero: retries, failing blocks read sector by sector
  uint8_t BlankBadSectors = 0;     // for the jobs; the reader does not use it
  uint8_t HardwareRetryCount = 0;  // the drive's read retry count, kMaxHardwareRetries at most
  uint8_t SoftwareRetryCount = 0;  // attempts per sector after the first
  std::array<uint8_t, 24> reserved{};
};
static_assert(sizeof(ReadErrorParams) == 28);

class IReadErrorsCallBacks {
 public:
  virtual ~IReadErrorsCallBacks() = default;
  // A block that failed with a medium error while error correction was off: its first sector
  // and how many sectors it holds.
  virtual void OnReadErrors(uint32_t first, uint32_t count) = 0;
  // A sector that stayed unreadable and was delivered as zeros.
  virtual void OnReadError(uint32_t sector) = 0;
};

class IDiscReader {
 public:
  virtual ~IDiscReader() = default;
  // Reads up to `count` sectors on from where the last read ended into `buffer`, which holds
  // at least `count` sectors; `read` tells how many came (0 at the end of the run).
  virtual bool Read(std::span<uint8_t> buffer, uint16_t count, uint32_t& read) = 0;
};

class DiscReader final : public IDiscReader {
 public:
  // `sectorSize` 2048 (user data, READ (10)), 2352 (whole sectors, READ CD) or 2448 (whole
  // sectors and raw P-W sub-channel). Throws KException VX_GENERAL_ERROR: "Invalid device",
  // "Invalid number of sectors" (none, or beyond the medium), "Invalid sector size"; and the
  // device's result code when it cannot tell the medium's size (READ CAPACITY fails).
  // Neither `device` nor `callbacks` (may be null) is owned; both outlive the reader.
  DiscReader(MMDevice* device, uint32_t start, uint32_t count, uint32_t sectorSize,
             const ReadErrorParams& params, IReadErrorsCallBacks* callbacks);
  // Gives the drive back its read error recovery page as it was.
  ~DiscReader() override;
  DiscReader(const DiscReader&) = delete;
  DiscReader& operator=(const DiscReader&) = delete;

  // More than MaxSectorsPerRead sectors, or a buffer that cannot hold them, throws
  // KException VX_GENERAL_ERROR.
  bool Read(std::span<uint8_t> buffer, uint16_t count, uint32_t& read) override;

  uint16_t MaxSectorsPerRead() const { return maxPerRead_; }
  // Goes on at `sector`, inside the run the reader was made for, so that one reader (and one
  // change of the drive's recovery page) serves many short runs. False outside the run.
  bool Seek(uint32_t sector);

 private:
  void SetUpErrorRecovery();
  bool ReadSectors(uint32_t first, uint16_t count, std::span<uint8_t> into);
  // Reads a failed block sector by sector; false when the disc is gone meanwhile.
  bool ReadSectorBySector(uint16_t count, std::span<uint8_t> into);
  bool DiscGone() const;

  MMDevice& device_;
  uint32_t start_;
  uint32_t current_;
  uint32_t count_;
  uint32_t sectorSize_;
  uint16_t maxPerRead_;
  ReadErrorParams params_;
  IReadErrorsCallBacks* callbacks_;
  // The page as the drive had it, while the reader has changed it.
  std::optional<ErrorRecoveryPage> originalPage_;
};

class IDiscReaderFactory {
 public:
  virtual ~IDiscReaderFactory() = default;
  virtual std::unique_ptr<IDiscReader> Create(MMDevice* device, uint32_t start, uint32_t count,
                                              uint32_t sectorSize, const ReadErrorParams& params,
                                              IReadErrorsCallBacks* callbacks) = 0;
};

class DiscReaderFactory final : public IDiscReaderFactory {
 public:
  std::unique_ptr<IDiscReader> Create(MMDevice* device, uint32_t start, uint32_t count,
                                      uint32_t sectorSize, const ReadErrorParams& params,
                                      IReadErrorsCallBacks* callbacks) override;
};

}  // namespace DrvLib
