// The pseudo-overwrite UDF 2.60 builder: a first session over a whole blank disc, and a later
// one that is read back from the disc, changed, laid out again and written over it in place,
// checked by udfinfo and by our own reader.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "../iso/awkward_tree.h"
#include "../iso/iso_image.h"
#include "../recorded_events.h"
#include "../session_trees.h"
#include "core/fs_object_streams.h"
#include "filesystems/burn_items.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/sector_map.h"
#include "filesystems/udf/alloc_attributes.h"
#include "filesystems/udf/udf_builder2.h"
#include "filesystems/udf/udf_session_reader.h"

namespace {

namespace fs = std::filesystem;
using namespace FileSys::UDFLib;
using FileSys::Directory;
using FileSys::File;
using FileSys::FileSysImage2;
using isotest::Scratch;
using isotest::Shell;

constexpr uint32_t kDisc = 16384;  // sectors of the simulated disc: 32 MiB

AllocAttributes& AllocOf(FileSys::FSObject& node) {
  if (auto* alloc = dynamic_cast<AllocAttributes*>(node.GetAttribute(AllocAttributes::kKey))) {
    return *alloc;
  }
  node.AddAttribute(AllocAttributes::kKey, std::make_unique<AllocAttributes>());
  return AllocOf(node);
}

// Numbers every node that has no id yet and counts the tree, as the Blu-ray project does.
void Number(Directory& directory, UDFSessionInfo& session) {
  for (const auto& child : directory.Children()) {
    if (!child->GetAttribute(AllocAttributes::kKey)) {
      AllocOf(*child).SetUniqueID(session.nextUniqueId++);
      ++(child->IsFile() ? session.fileCount : session.directoryCount);
    }
    if (Directory* sub = child->AsDirectory()) Number(*sub, session);
  }
}

// Marks a folder's entry and identifiers as changed, as the project does when a child comes or
// goes.
void Changed(FileSys::FSObject& folder) {
  AllocOf(folder).writeEntry = true;
  AllocOf(folder).writeData = true;
}

// One layout pass into a sparse map of the whole disc.
struct Pass {
  FileSysImage2 map{kDisc, 32};
  BurnItemList items;
  RecordedEvents events;
  std::unique_ptr<UDFBuilder2> builder;

  Pass(Directory& root, UDFSessionInfo& session, const UDFSessionInfo* earlier, uint32_t firstFree,
       bool streams = false) {
    UDFBuilder2Params params;
    params.volumeLabel = u"Quill BD";
    params.session = &session;
    params.earlier = earlier;
    params.items = &items;
    params.callbacks = &events.callbacks;
    params.writeFileStreams = streams;
    builder = CreateUDFBuilder2(root, map, std::make_unique<StdImageAllocator>(firstFree), params);
    builder->Build();
  }

  // Whether the pass writes the sector (a composed one; data lies elsewhere).
  bool Writes(uint32_t sector) const {
    if (!map.IsAllocated(sector)) return false;
    try {
      return map.Read(sector) != nullptr;
    } catch (const KException&) {
      return false;
    }
  }

  // What a pseudo-overwrite recorder does with the map: every composed sector and the files'
  // bytes replace the disc's; the rest of the disc stays.
  void WriteOver(const fs::path& image) const {
    const int out = open(image.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(out, 0);
    for (const auto& part : map.Parts()) {
      auto item = part->GetBurnItem(part->GetStart(), part->GetSize());
      if (dynamic_cast<Projects::FileItem*>(item.get())) {
        auto reader = item->CreateReader(part->GetStart());
        std::vector<uint8_t> bytes(size_t{part->GetSize()} * 2048);
        size_t at = 0;
        while (at < bytes.size()) {
          const int64_t got = reader->Read(std::span(bytes).subspan(at));
          ASSERT_GE(got, 0);
          if (got == 0) break;
          at += static_cast<size_t>(got);
        }
        ASSERT_EQ(pwrite(out, bytes.data(), bytes.size(), off_t{part->GetStart()} * 2048),
                  static_cast<ssize_t>(bytes.size()));
        continue;
      }
      for (uint32_t sector = part->GetStart(); sector < part->GetStart() + part->GetSize();
           ++sector) {
        if (const FileSys::Sector* data = map.Read(sector)) {
          ASSERT_EQ(pwrite(out, data->data(), data->size(), off_t{sector} * 2048), 2048);
        }
      }
    }
    ASSERT_EQ(ftruncate(out, off_t{kDisc} * 2048), 0);
    close(out);
  }
};

std::string ReadThrough(DrvLib::MMDevice& device, const File& file) {
  FileSys::DiscFileReader reader(device, file);
  std::string out;
  std::vector<uint8_t> buffer(32 * 1024);
  while (true) {
    const int32_t got = reader.Read(buffer.data(), static_cast<uint32_t>(buffer.size()));
    if (got <= 0) break;
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
  }
  return out;
}

// udfinfo takes the disc without a remark, and our reader finds exactly the host files.
void ExpectDisc(const fs::path& image, const std::map<std::string, fs::path>& files,
                uint32_t numfiles) {
  const std::string info = Shell("udfinfo '" + image.string() + "'");
  EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  EXPECT_NE(info.find("udfwriterev=2.60\n"), std::string::npos) << info;
  EXPECT_NE(info.find("numfiles=" + std::to_string(numfiles) + "\n"), std::string::npos) << info;
  auto device = sessiontest::OpenImage(image);
  const auto root = FileSys::ReadUDFSessionTree(*device, -1);
  ASSERT_TRUE(root);
  size_t seen = 0;
  for (const auto& [path, found] : sessiontest::ListTree(*root)) {
    if (found.directory) continue;
    ++seen;
    const auto expected = files.find(path);
    if (expected == files.end()) {
      ADD_FAILURE() << "unexpected " << path;
      continue;
    }
    EXPECT_EQ(ReadThrough(*device, *found.node->AsFile()), isotest::ReadAll(expected->second))
        << path;
  }
  EXPECT_EQ(seen, files.size());
}

void Put(const fs::path& path, size_t size, unsigned seed) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << isotest::Bytes(size, seed);
}

// Host files by their path on the disc.
std::map<std::string, fs::path> HostFiles(const fs::path& folder) {
  std::map<std::string, fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = entry.path();
  }
  return files;
}

void AddHostFile(Directory& folder, const fs::path& path) {
  folder.AddChild(KWideString::FromHost(path.filename().string()),
                  FileSys::NewFile(KWideString::FromHost(path.string()), FileSys::FileTimes(), 0,
                                   static_cast<int64_t>(fs::file_size(path))));
}

std::string LongName(int i) {
  return "a rather long file name to fill identifiers " + std::to_string(i);
}

Directory& Folder(Directory& root, const char16_t* name) { return *root.FindDirectory(name); }

TEST(UDFBuilder2, FirstSessionCoversTheBlankDisc) {
  Scratch scratch("udf260-first");
  const fs::path tree = scratch / "tree";
  Put(tree / "BDMV" / "index.bdmv", 300, 1);
  Put(tree / "BDMV" / "STREAM" / "00001.m2ts", 200000, 2);
  Put(tree / "empty.txt", 0, 3);
  const auto root = isotest::TreeOf(tree);
  UDFSessionInfo session;
  session.revision = kRevision260;
  AllocOf(*root).SetUniqueID(session.nextUniqueId);
  Number(*root, session);

  const Pass pass(*root, session, nullptr, 0);
  EXPECT_TRUE(pass.builder->IsFirstSession());
  EXPECT_EQ(session.mainSequence.location, 32u);
  EXPECT_EQ(session.mainSequence.length, 32768u);
  EXPECT_EQ(session.reserveSequence.location, kDisc - 32);
  EXPECT_EQ(session.integritySequence.location, 64u);
  EXPECT_EQ(session.integritySequence.length, 4096u);
  EXPECT_EQ(session.fileSetDescriptorLength, 2048u);
  for (const uint32_t sector : {16u, 32u, 37u, 64u, 65u, 256u, kDisc - 32, kDisc - 27, kDisc - 1}) {
    EXPECT_TRUE(pass.Writes(sector)) << sector;
  }

  const fs::path image = scratch / "disc.img";
  pass.WriteOver(image);
  ExpectDisc(image, HostFiles(tree), 3);
  auto device = sessiontest::OpenImage(image);
  const auto read = FileSys::ReadUDFSessionTree(*device, -1);
  ASSERT_TRUE(read);
  const auto& info = *dynamic_cast<const UDFSessionInfo*>(read->GetAttribute(UDFSessionInfo::kKey));
  EXPECT_EQ(info.revision, kRevision260);
  EXPECT_EQ(info.partitionStart, 288u);
  EXPECT_EQ(info.partitionKind, kPartitionMetadata);
  EXPECT_TRUE(pass.Writes(info.fileSetDescriptorSector));
  // The project's ids: the root is 0 on the disc, its children keep theirs.
  EXPECT_EQ(info.nextUniqueId, session.nextUniqueId);
  EXPECT_EQ(dynamic_cast<const AllocAttributes*>(
                read->FindChild(u"empty.txt")->GetAttribute(AllocAttributes::kKey))
                ->uniqueId,
            AllocOf(*root->FindChild(u"empty.txt")).uniqueId);
}

// Session 1 on the disc, then session 2 over it: files added, one replaced, one removed, a
// folder grown beyond its blocks and one shrunk, a moved entry rewritten, the rest untouched.
TEST(UDFBuilder2, LaterSessionRewritesOnlyWhatChanged) {
  Scratch scratch("udf260-second");
  const fs::path tree = scratch / "tree";
  Put(tree / "BDMV" / "index.bdmv", 300, 1);
  Put(tree / "BDMV" / "STREAM" / "00001.m2ts", 300000, 2);
  Put(tree / "readme.txt", 5000, 3);
  Put(tree / "kept.txt", 7000, 4);
  for (int i = 0; i < 30; ++i) Put(tree / "grows" / LongName(i), 100 + i, 10 + i);
  for (int i = 0; i < 30; ++i) Put(tree / "shrinks" / LongName(i), 100 + i, 50 + i);
  const fs::path image = scratch / "disc.img";
  uint32_t firstFree = 0;
  {
    const auto root = isotest::TreeOf(tree);
    UDFSessionInfo session;
    session.revision = kRevision260;
    AllocOf(*root).SetUniqueID(session.nextUniqueId);
    Number(*root, session);
    const Pass pass(*root, session, nullptr, 0);
    pass.WriteOver(image);
    firstFree = pass.builder->GetUsedLength();
  }

  // Session 2 continues what the disc holds.
  auto device = sessiontest::OpenImage(image);
  auto root = FileSys::ReadUDFSessionTree(*device, -1);
  ASSERT_TRUE(root);
  const UDFSessionInfo earlier =
      *dynamic_cast<const UDFSessionInfo*>(root->GetAttribute(UDFSessionInfo::kKey));
  UDFSessionInfo session = earlier;
  const auto contents = [](const FileSys::FSObject& folder) {
    return dynamic_cast<const FileSys::DirectoryAllocAttr*>(
               folder.GetAttribute(FileSys::DirectoryAllocAttr::kKey))
        ->startSector;
  };
  const int32_t grewAt = contents(Folder(*root, u"grows"));
  const int32_t shrankAt = contents(Folder(*root, u"shrinks"));
  const uint32_t streamEntry =
      AllocOf(*Folder(Folder(*root, u"BDMV"), u"STREAM").FindChild(u"00001.m2ts")).entrySector;
  const uint32_t bdmvEntry = AllocOf(Folder(*root, u"BDMV")).entrySector;
  const uint32_t keptEntry = AllocOf(*root->FindChild(u"kept.txt")).entrySector;

  fs::remove(tree / "readme.txt");
  root->RemoveChild(root->Find(u"readme.txt"));
  --session.fileCount;
  Changed(*root);
  Put(tree / "BDMV" / "index.bdmv", 900, 99);  // replaced by a new file
  Directory& bdmv = Folder(*root, u"BDMV");
  bdmv.RemoveChild(bdmv.Find(u"index.bdmv"));
  --session.fileCount;
  Put(tree / "BDMV" / "MovieObject.bdmv", 4000, 98);
  AddHostFile(bdmv, tree / "BDMV" / "index.bdmv");
  AddHostFile(bdmv, tree / "BDMV" / "MovieObject.bdmv");
  Changed(bdmv);
  Directory& grows = Folder(*root, u"grows");
  for (int i = 30; i < 60; ++i) {
    Put(tree / "grows" / LongName(i), 100 + i, 10 + i);
    AddHostFile(grows, tree / "grows" / LongName(i));
  }
  Changed(grows);
  Directory& shrinks = Folder(*root, u"shrinks");
  for (int i = 0; i < 25; ++i) {
    fs::remove(tree / "shrinks" / LongName(i));
    shrinks.RemoveChild(shrinks.Find(KWideString::FromUTF8(LongName(i)).str()));
    --session.fileCount;
  }
  Changed(shrinks);
  // A file added where the folder was not marked: its new entry is named all the same.
  Directory& stream = Folder(bdmv, u"STREAM");
  Put(tree / "BDMV" / "STREAM" / "00002.m2ts", 3000, 97);
  AddHostFile(stream, tree / "BDMV" / "STREAM" / "00002.m2ts");
  // As a move leaves it: the entry is written again with the data where it was recorded.
  AllocOf(*root->FindChild(u"kept.txt")).writeEntry = true;
  Number(*root, session);

  const Pass pass(*root, session, &earlier, firstFree);
  EXPECT_FALSE(pass.builder->IsFirstSession());
  EXPECT_FALSE(pass.builder->SequencesChanged());
  for (const uint32_t sector :
       {32u, 37u, 256u, kDisc - 32, kDisc - 1, earlier.fileSetDescriptorSector}) {
    EXPECT_FALSE(pass.Writes(sector)) << sector;
  }
  EXPECT_TRUE(pass.Writes(64));
  EXPECT_TRUE(pass.Writes(bdmvEntry));
  EXPECT_TRUE(pass.Writes(keptEntry));
  EXPECT_FALSE(pass.Writes(streamEntry));
  // The shrunk folder keeps its first block, the grown one moves.
  EXPECT_TRUE(pass.Writes(static_cast<uint32_t>(shrankAt)));
  EXPECT_FALSE(pass.Writes(static_cast<uint32_t>(grewAt)));
  pass.WriteOver(image);

  const auto files = HostFiles(tree);
  ExpectDisc(image, files, static_cast<uint32_t>(files.size()));
  auto again = sessiontest::OpenImage(image);
  const auto reread = FileSys::ReadUDFSessionTree(*again, -1);
  ASSERT_TRUE(reread);
  EXPECT_EQ(contents(Folder(*reread, u"shrinks")), shrankAt);
  EXPECT_NE(contents(Folder(*reread, u"grows")), grewAt);
  EXPECT_EQ(
      AllocOf(*Folder(Folder(*reread, u"BDMV"), u"STREAM").FindChild(u"00001.m2ts")).entrySector,
      streamEntry);
  const auto& info =
      *dynamic_cast<const UDFSessionInfo*>(reread->GetAttribute(UDFSessionInfo::kKey));
  EXPECT_EQ(info.nextUniqueId, session.nextUniqueId);
  EXPECT_EQ(info.fileCount, session.fileCount);
}

// A file's stream directory is written only when streams are on, even when the node carries
// one.
TEST(UDFBuilder2, StreamsOffLeaveStreamDirectoriesOut) {
  Scratch scratch("udf260-streams");
  Put(scratch / "file.txt", 100, 1);
  Put(scratch / "stream", 100, 2);
  const auto streamEntries = [&](bool on) {
    auto root = FileSys::NewDirectory(FileSys::FileTimes(), 0);
    auto file = FileSys::NewFile(KWideString::FromHost((scratch / "file.txt").string()),
                                 FileSys::FileTimes(), 0, 100);
    auto streams = FileSys::NewDirectory(FileSys::FileTimes(), 0x10);
    streams->AddChild(u"colour",
                      FileSys::NewFile(KWideString::FromHost((scratch / "stream").string()),
                                       FileSys::FileTimes(), 0, 100));
    file->AddAttribute(FileSys::StreamDirectory::kKey,
                       std::make_unique<FileSys::StreamDirectory>(std::move(streams)));
    root->AddChild(u"file.txt", std::move(file));
    UDFSessionInfo session;
    AllocOf(*root).SetUniqueID(session.nextUniqueId);
    Number(*root, session);
    const Pass pass(*root, session, nullptr, 0, on);
    int found = 0;
    for (uint32_t sector = 0; sector < kDisc; ++sector) {
      if (!pass.Writes(sector)) continue;
      const FileSys::Sector& data = *pass.map.Read(sector);
      // ECMA-167 4/14.17: an extended file entry (tag 266) of file type 13, a stream directory.
      if (data[0] == 0x0A && data[1] == 0x01 && data[16 + 11] == 13) ++found;
    }
    return found;
  };
  EXPECT_EQ(streamEntries(false), 0);
  // The entry and its copy in the metadata mirror.
  EXPECT_EQ(streamEntries(true), 2);
}

}  // namespace
