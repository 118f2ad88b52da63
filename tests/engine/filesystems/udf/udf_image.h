#pragma once
// What the UDF tests share: a layout as the UDF projects make it (the session at sector 0,
// the structures, the files in tree order, the partition's own files after them), streamed
// with the files' bytes into an image file.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "../iso/awkward_tree.h"
#include "../iso/iso_image.h"
#include "core/fs_object.h"
#include "filesystems/sector_map.h"
#include "filesystems/udf/alloc_attributes.h"
#include "filesystems/udf/udf_builder.h"

namespace udftest {

namespace fs = std::filesystem;
using FileSys::Directory;
using FileSys::File;
using FileSys::FileSysImage;
using namespace FileSys::UDFLib;

inline UDFBuilderParams Params(int32_t revision, int32_t partition, bool streams = false) {
  UDFBuilderParams params;
  std::memset(&params.options, 0, sizeof params.options);
  params.options.Size = sizeof params.options;
  params.options.Version = revision;
  params.options.PartitionType = partition;
  params.options.WriteFileStreams = streams ? 1 : 0;
  params.volumeLabel = u"Quill UDF";
  return params;
}

// A session laid out into `map` as a project does it; answers the sectors of the session.
struct Session {
  uint32_t head = 0;  // sectors before the first file
  uint32_t end = 0;   // the first sector after the files
  uint32_t size = 0;  // every sector of the session
  std::vector<File*> files;
};

inline Session LayOut(Directory& root, FileSysImage& map, const UDFBuilderParams& params,
                      uint32_t start = 0) {
  Session session;
  map.Clear();
  map.SetStart(start);
  UDFBuilder builder(root, map, params);
  builder.SetVRSLocation(start + 16);
  isotest::ForEachFile(root, [&](File& file) { session.files.push_back(&file); });
  builder.AddStreamDirectories(session.files);
  session.head = builder.GetNextSector() - start;
  session.end = builder.AssignFiles(session.files);
  map.SetTailStart(session.end);
  map.ExtendImage(session.head);
  builder.Build();
  session.size = map.GetSize();
  return session;
}

// Lays the tree out and streams structures and files into `image`.
inline Session WriteImage(Directory& root, const UDFBuilderParams& params, const fs::path& image) {
  FileSysImage map;
  const Session session = LayOut(root, map, params);
  const int out = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(out, 0) << image;
  const auto put = [&](uint32_t sector) {
    if (const FileSys::Sector* data = map.Read(sector)) {
      EXPECT_EQ(pwrite(out, data->data(), data->size(), off_t{sector} * 2048), 2048);
    }
  };
  EXPECT_EQ(map.GetHeadSize(), session.head) << "a structure was written past the head";
  for (uint32_t sector = 0; sector < session.head; ++sector) put(sector);
  for (uint32_t sector = session.end; sector < session.size; ++sector) put(sector);
  for (File* file : session.files) {
    if (file->HasNoSourcePath()) continue;
    isotest::CopySparse(file->GetSourcePath().GetHost(), out,
                        uint64_t{uint32_t(file->GetAddress())} * 2048);
  }
  EXPECT_EQ(ftruncate(out, off_t{session.size} * 2048), 0);
  close(out);
  return session;
}

// Where the session reader found a node's entry, and a folder's identifiers: the sectors a
// test makes unreadable to damage them.
inline uint32_t EntrySector(const FileSys::FSObject& node) {
  const auto* alloc =
      dynamic_cast<const AllocAttributes*>(node.GetAttribute(AllocAttributes::kKey));
  EXPECT_TRUE(alloc) << "no entry recorded";
  return alloc ? alloc->entrySector : 0;
}
inline uint32_t ContentsSector(const FileSys::FSObject& folder) {
  const auto* where = dynamic_cast<const FileSys::DirectoryAllocAttr*>(
      folder.GetAttribute(FileSys::DirectoryAllocAttr::kKey));
  EXPECT_TRUE(where) << "no contents recorded";
  return where ? static_cast<uint32_t>(where->startSector) : 0;
}

// The host folder as an image of revision 2.01 with a physical partition.
inline Session WriteFolderImage(const fs::path& folder, const fs::path& image) {
  const auto root = isotest::TreeOf(folder);
  return WriteImage(*root, Params(VX_UDF_201, VX_UDF_PHYSICAL), image);
}

// What a reader of the image should find: every node under the name the builder gave it.
inline void CollectUDF(const Directory& dir, const std::string& prefix, isotest::Expected& out) {
  for (const auto& child : dir.Children()) {
    const std::string path = prefix + GetUDFName(*child).GetUTF8();
    if (const auto* file = child->AsFile()) {
      out[path] = file->GetSourcePath().GetHost();
    } else {
      out[path] = "";
      CollectUDF(*child->AsDirectory(), path + "/", out);
    }
  }
}

inline isotest::Expected ExpectedOf(const Directory& root) {
  isotest::Expected expected;
  CollectUDF(root, "", expected);
  return expected;
}

}  // namespace udftest
