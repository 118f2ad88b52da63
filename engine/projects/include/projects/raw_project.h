#pragma once
// Projects::RAWProject (VX_PROJECT_RAW): a disc described as a list of raw track records, its
// sectors coming from one data file or, block by block, from the caller's RAWData callback. On
// CD it is written cooked (the recorder builds sync, headers and error codes from user data and
// a cue sheet) or raw (the engine builds whole sectors with sub-channel), by the sector parts
// the records supply; on DVD and BD it is one plain 2048-byte data track.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "devices/raw_sector_layout.h"
#include "filesystems/burn_item.h"
#include "filesystems/reader.h"
#include "jobs/write_tasks.h"
#include "projects/project.h"

namespace Projects {

// The parts a record of each format may name; sub-channel parts never.
uint32_t RawFormatAllowedParts(int32_t format);
// The cue sheet data form of each format: audio 00h, Mode 1 10h, XA Form 1 and Form 2 20h,
// Mode 2 formless 30h.
uint8_t RawFormatToDataForm(int32_t format);

// Converts the sectors of a source from the parts a record supplies into the parts a target
// wants (RawSectorLayout::ConvertSector), filling each request whole until the source ends.
class ConvertReader final : public IReader {
 public:
  ConvertReader(std::unique_ptr<IReader> source, const TRawTrackToAdd& record, uint32_t outParts);
  int64_t Read(std::span<uint8_t> buffer) override;
  uint32_t GetBlockSize() const override { return static_cast<uint32_t>(outSize_); }
  int32_t GetError() const override { return source_->GetError(); }

 private:
  std::unique_ptr<IReader> source_;
  TRawTrackToAdd record_;
  RawSectorLayout out_;
  uint64_t inSize_;
  uint64_t outSize_;
  std::vector<uint8_t> buffer_;
};

// Sectors from the caller's RAWData callback.
class CallbackReader final : public IReader {
 public:
  CallbackReader(int32_t address, int32_t sectors, int32_t sectorSize,
                 VxRAWDataEventCallback callback, void* userData)
      : next_(address),
        left_(sectors),
        sectorSize_(sectorSize),
        callback_(callback),
        userData_(userData) {}
  // KException with the callback's result when it answers anything but VX_OK.
  int64_t Read(std::span<uint8_t> buffer) override;
  uint32_t GetBlockSize() const override { return static_cast<uint32_t>(sectorSize_); }

 private:
  int32_t next_;
  int32_t left_;
  int32_t sectorSize_;
  VxRAWDataEventCallback callback_;
  void* userData_;
};

class CallbackItem final : public IBurnItem {
 public:
  CallbackItem(CallBacks& callbacks, int32_t sectors, int32_t sectorSize)
      : callbacks_(&callbacks), sectors_(sectors), sectorSize_(sectorSize) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  int64_t GetSectorCount() const override { return sectors_; }
  std::unique_ptr<IBurnItem> Clone() const override;
  KWideString GetName() const override { return u"User Callback"; }

 private:
  CallBacks* callbacks_;
  int32_t sectors_;
  int32_t sectorSize_;
};

class RAWItem final : public IBurnItem {
 public:
  RAWItem(std::unique_ptr<IBurnItem> source, const TRawTrackToAdd& record, uint32_t outParts)
      : source_(std::move(source)), record_(record), outParts_(outParts) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  int64_t GetSectorCount() const override { return record_.Length; }
  KWideString GetName() const override { return source_->GetName(); }

 private:
  std::unique_ptr<IBurnItem> source_;
  TRawTrackToAdd record_;
  uint32_t outParts_;
};

class RAWProject final : public IProject {
 public:
  explicit RAWProject(CallBacks& callbacks);
  ~RAWProject() override;

  // The records, checked and completed with a lead-in, a lead-out and track 1's pre-gap where
  // they are missing: VX_OK, or VX_BAD_PARAMETER for a layout that cannot be written.
  int32_t SetRAWStructure(std::span<const TRawTrackToAdd> records);
  const std::vector<TRawTrackToAdd>& Layout() const { return layout_; }

  // Empties the tree and forgets the data file; the layout stays.
  int32_t ClearAll() override;
  // The file becomes the project's data file (a later one replaces it): VX_OK.
  int32_t AddFile(FileSys::Directory& folder, const KWideString& sourcePath,
                  const KWideString& name, int32_t savePath) override;

  int32_t SetDefaultOptions() override;
  int32_t SetIgnoreFileExist(bool ignore) override;
  int32_t GetProjectType() const override { return VX_PROJECT_RAW; }
  uint16_t GetOptionMask() const override;
  bool IsMediumSupported(uint8_t mediumCode) const override;
  uint64_t GetImageSize() override;
  // VX_NOT_ALLOWED without a layout or a data source, or for a DVD or BD layout that is not a
  // single Mode 1 user-data track; VX_TOO_MUCH_DATA when the disc cannot hold it (a rewritable
  // disc that is erased first counts whole).
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;
  // Laid out after the last change, for the medium in the device.
  bool IsPreparedFor(DrvLib::MMDevice& device) const override;
  int32_t CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) override;

 protected:
  void OptionsChanged(const PravikProjectOptions& before) override;

 private:
  // The record's data: a part of the data file, or the callback.
  std::unique_ptr<IBurnItem> SourceOf(const TRawTrackToAdd& record, uint64_t sectorSize) const;
  void BuildItems(uint8_t mediumCode);
  void AddItem(std::unique_ptr<IBurnItem> item, uint64_t sectorSize);
  RawSessions RawSession() const;
  DAOCueSheet CueSheet() const;

  std::vector<TRawTrackToAdd> layout_;
  BurnItemList items_;
  bool ready_ = false;
  FileSys::File* dataFile_ = nullptr;  // the root's child, or null
  uint64_t totalSectors_ = 0;
  uint64_t totalBytes_ = 0;
  bool rawMode_ = false;
  uint8_t preparedMedium_ = 0;  // the medium the items were made for
};

}  // namespace Projects
