#pragma once
// What the session reader tests share: an image file opened as a disc, and a tree read from a
// disc listed by path with what each node says and the bytes its file holds on the disc.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/fs_object.h"
#include "devices/image_reader.h"
#include "devices/mm_device.h"

namespace sessiontest {

inline std::unique_ptr<DrvLib::MMDevice> OpenImage(const std::filesystem::path& image) {
  return std::make_unique<DrvLib::VDImageDevice>(KWideString::FromHost(image.string()), false);
}

// An image whose sectors in `bad` the drive cannot read, as a damaged disc: a medium error,
// or the sense given.
struct ReadFault {
  uint8_t key = 0x03;  // medium error
  uint8_t asc = DrvLib::ImageSense::kReadError;
  uint8_t ascq = 0;
};

class DamagedImage final : public DrvLib::VDImageDevice {
 public:
  DamagedImage(const std::filesystem::path& image, std::set<uint32_t> bad, ReadFault sense = {})
      : VDImageDevice(KWideString::FromHost(image.string()), false),
        bad_(std::move(bad)),
        sense_(sense) {}

  bool Read10(int32_t lba, uint16_t count, DrvLib::DataBuffer buffer) override {
    for (uint32_t i = 0; i < count; ++i) {
      if (bad_.contains(static_cast<uint32_t>(lba) + i)) {
        return Fail(sense_.asc, sense_.ascq, sense_.key);
      }
    }
    return VDImageDevice::Read10(lba, count, buffer);
  }

 private:
  std::set<uint32_t> bad_;
  ReadFault sense_;
};

struct Found {
  bool directory = false;
  int64_t size = 0;
  int32_t address = 0;
  int64_t modification = 0;
  const FileSys::FSObject* node = nullptr;

  // The file's bytes, read from its first sector on.
  std::string bytes(DrvLib::MMDevice& device) const {
    std::string out;
    std::vector<uint8_t> sector(2048);
    for (int64_t at = 0; at < size; at += 2048) {
      if (!device.Read10(address + static_cast<int32_t>(at / 2048), 1, sector)) {
        ADD_FAILURE() << "unreadable sector " << address + at / 2048;
        break;
      }
      out.append(reinterpret_cast<const char*>(sector.data()),
                 static_cast<size_t>(std::min<int64_t>(2048, size - at)));
    }
    return out;
  }
};

// Every node below the folder by its path ("a/b.txt", UTF-8); every name must be one that can
// stand as a path component.
inline void ListInto(const FileSys::Directory& dir, const std::string& prefix,
                     std::map<std::string, Found>& out) {
  for (const auto& child : dir.Children()) {
    const auto& name = child->GetName().str();
    EXPECT_FALSE(name.empty() || name == u"." || name == u".." ||
                 name.find_first_of(std::u16string(u"/\\\0", 3)) != std::u16string::npos)
        << prefix << child->GetName().GetUTF8();
    const std::string path = prefix + child->GetName().GetUTF8();
    Found found;
    found.node = child.get();
    found.modification = child->GetTimes().modification;
    if (const auto* file = child->AsFile()) {
      found.size = file->GetSize();
      found.address = file->GetAddress();
      out[path] = found;
    } else {
      found.directory = true;
      out[path] = found;
      ListInto(*child->AsDirectory(), path + "/", out);
    }
  }
}

inline std::map<std::string, Found> ListTree(const FileSys::Directory& root) {
  std::map<std::string, Found> out;
  ListInto(root, "", out);
  return out;
}

}  // namespace sessiontest
