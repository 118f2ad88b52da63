/*
 * Each burn item holds what is needed to open its source, and the reader is made only when
 * CreateReader is called. The sources are a file's bytes, an area or sector range of a file system
 * image, blank sectors, or sectors of a disc. No item here uses the number passed to CreateReader.
 * The factories at the end build the items, which the caller then owns.
 */
#include "filesystems/burn_items.h"

#include "core/fs_object.h"
#include "filesystems/readers.h"
#include "filesystems/sector_map.h"

namespace Projects {

std::unique_ptr<IReader> FileItem::CreateReader(uint32_t) {
  return CreateFileReader(*node_, *callbacks_, offset_, static_cast<int64_t>(length_));
}

int64_t FileItem::GetSectorCount() const {
  // Rounds up, so a partly filled last sector counts whole: one byte gives 1, kSectorSize + 1
  // bytes give 2, an empty range gives 0.
  return static_cast<int64_t>((length_ + FileSys::kSectorSize - 1) / FileSys::kSectorSize);
}

// Replaces the base version, which throws; the copy keeps the same offset and length.
std::unique_ptr<IBurnItem> FileItem::Clone() const { return std::make_unique<FileItem>(*this); }

KWideString FileItem::GetName() const { return node_->GetName(); }

std::unique_ptr<IReader> FileSysItem::CreateReader(uint32_t) {
  if (area_ == Area::Head) {
    return CreateKFileSysReader(image_, image_.GetStart(), image_.GetHeadSize());
  }
  // An image without a tail gives null here and a sector count of 0, so callers must expect no
  // reader.
  if (image_.GetTailSize() == 0) return nullptr;
  return CreateKFileSysReader(image_, static_cast<uint32_t>(image_.GetTailStart()),
                              image_.GetTailSize());
}

int64_t FileSysItem::GetSectorCount() const {
  return area_ == Area::Head ? image_.GetHeadSize() : image_.GetTailSize();
}

std::unique_ptr<IReader> FileSysItem2::CreateReader(uint32_t) {
  return CreateKFileSysReader(image_, start_, count_);
}

std::unique_ptr<IReader> PregapItem::CreateReader(uint32_t) {
  // The sector size goes first here, the reverse of the order in CreatePregapItem.
  return CreateBlankReader(sectorSize_, count_);
}

std::unique_ptr<IReader> DiscReaderItem::CreateReader(uint32_t) {
  return CreateKDiscReader(device_, start_, count_, sectorSize_, params_, blanked_);
}

std::unique_ptr<FileItem> CreateWholeFileItem(const FileSys::File& node, CallBacks& callbacks) {
  // The size is read once, now; a later change of the node's size does not alter this item's
  // length.
  return std::make_unique<FileItem>(node, callbacks, 0, static_cast<uint64_t>(node.GetSize()));
}

std::unique_ptr<FileItem> CreateFilePartItem(const FileSys::File& node, CallBacks& callbacks,
                                             uint64_t offset, uint64_t length) {
  return std::make_unique<FileItem>(node, callbacks, offset, length);
}

std::unique_ptr<FileSysItem> CreateFileSysItem(const FileSys::FileSysImage& image,
                                               FileSysItem::Area area) {
  return std::make_unique<FileSysItem>(image, area);
}

std::unique_ptr<FileSysItem2> CreateFileSysItem2(const FileSys::FileSysImage2& image,
                                                 uint32_t start, uint32_t count) {
  return std::make_unique<FileSysItem2>(image, start, count);
}

std::unique_ptr<PregapItem> CreatePregapItem(uint64_t count, uint64_t sectorSize) {
  return std::make_unique<PregapItem>(count, sectorSize);
}

std::unique_ptr<DiscReaderItem> CreateDiscReaderItem(KWideString name, DrvLib::MMDevice* device,
                                                     uint32_t start, uint32_t count,
                                                     uint32_t sectorSize,
                                                     const DrvLib::ReadErrorParams& params,
                                                     BlankedSectors* blanked) {
  return std::make_unique<DiscReaderItem>(std::move(name), device, start, count, sectorSize, params,
                                          blanked);
}

}  // namespace Projects
