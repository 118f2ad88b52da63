// The pseudo-overwrite allocator: how it cuts a BD-R's tracks for the volume structures, the
// metadata file, file data and the metadata mirror, and when it refuses.
#include "projects/bdr_pow_allocator.h"

#include <gtest/gtest.h>

#include "core/exception.h"
#include "vxdata.h"

namespace {

using FileSys::Extent;
using FileSys::ExtentList;
using FileSys::UDFLib::AllocationKind;
using Projects::BDRPOWImageAllocator;
using Projects::BDRTrackSpace;
using Projects::BDRTrackSpaces;

constexpr int32_t kDisc = 16384;

BDRTrackSpace Open(int32_t start, int32_t size, int32_t next) {
  return {start, size, next == start ? -1 : next - 1, next};
}
BDRTrackSpace Closed(int32_t start, int32_t size) { return {start, size, start + size - 1, -1}; }

std::vector<Extent> Of(const ExtentList& list) { return list.Extents(); }

int32_t Code(const std::function<void()>& call) {
  try {
    call();
  } catch (const KException& error) {
    return error.Code();
  }
  return VX_OK;
}

TEST(BDRPOWImageAllocator, ABlankDiscIsLaidOutAsThePartitionsAskForIt) {
  BDRTrackSpaces tracks{Open(0, kDisc, 0)};
  BDRPOWImageAllocator allocator(tracks);
  // The first 320 sectors are a track of their own, the last cluster is closed.
  EXPECT_EQ(tracks,
            (BDRTrackSpaces{Open(0, 320, 0), Open(320, kDisc - 352, 320), Closed(kDisc - 32, 32)}));
  EXPECT_EQ(allocator.GetLastAllocated(), uint32_t{kDisc - 1});

  // The volume structures, the metadata file's entry, then its first unit on a cluster: the
  // gap fills the first track, and the unit goes to the next.
  EXPECT_EQ(Of(allocator.AllocateArea(288 * 2048)), (std::vector<Extent>{{288 * 2048, 0}}));
  EXPECT_EQ(Of(allocator.AllocateAligned(AllocationKind::MetadataEntry, 2048, 1)),
            (std::vector<Extent>{{2048, 288}}));
  EXPECT_EQ(Of(allocator.AllocateAligned(AllocationKind::Data, 32 * 2048, 32)),
            (std::vector<Extent>{{32 * 2048, 320}}));
  // File data shares that track: it is split at the next cluster.
  EXPECT_EQ(Of(allocator.Allocate(5000)), (std::vector<Extent>{{5000, 352}}));
  EXPECT_EQ(Of(allocator.Allocate(0)), std::vector<Extent>{});
  // The metadata file grows: its track is full, the data's track is split behind the data.
  EXPECT_EQ(Of(allocator.AllocateAligned(AllocationKind::Data, 32 * 2048, 32)),
            (std::vector<Extent>{{32 * 2048, 384}}));
  // The mirror takes the end of the last open track, in a track of its own.
  EXPECT_EQ(Of(allocator.AllocateAligned(AllocationKind::MirrorData, 64 * 2048, 32)),
            (std::vector<Extent>{{64 * 2048, kDisc - 96}}));
  EXPECT_EQ(tracks, (BDRTrackSpaces{Closed(0, 320), Closed(320, 32), Open(352, 32, 355),
                                    Open(384, kDisc - 480, 416), Closed(kDisc - 96, 64),
                                    Closed(kDisc - 32, 32)}));
}

TEST(BDRPOWImageAllocator, ALaterSessionAppendsBehindWhatIsRecorded) {
  // As the first session left the disc: the data track open behind its data.
  BDRTrackSpaces tracks{Closed(0, 320), Closed(320, 32), Open(352, kDisc - 448, 1000),
                        Closed(kDisc - 96, 64), Closed(kDisc - 32, 32)};
  BDRPOWImageAllocator allocator(tracks);
  EXPECT_EQ(tracks.size(), 5u);
  EXPECT_EQ(Of(allocator.AllocateAligned(AllocationKind::Data, 32 * 2048, 32)),
            (std::vector<Extent>{{32 * 2048, 1024}}));
  EXPECT_EQ(Of(allocator.Allocate(2048)), (std::vector<Extent>{{2048, 1056}}));
  EXPECT_EQ(Of(allocator.AllocateAligned(AllocationKind::MirrorData, 32 * 2048, 32)),
            (std::vector<Extent>{{32 * 2048, kDisc - 128}}));
}

TEST(BDRPOWImageAllocator, RefusesWhatCannotBeLaidOut) {
  BDRTrackSpaces none;
  EXPECT_EQ(Code([&] { BDRPOWImageAllocator allocator(none); }), VX_GENERAL_ERROR);
  BDRTrackSpaces tracks{Open(0, 1024, 0)};
  BDRPOWImageAllocator allocator(tracks);
  EXPECT_EQ(Code([&] { allocator.AllocateAligned(AllocationKind::MirrorData, 1000, 32); }),
            VX_GENERAL_ERROR);
  EXPECT_EQ(Code([&] { allocator.Allocate(2048 * 2000); }), VX_TOO_MUCH_DATA);
  BDRTrackSpaces full{Closed(0, 320), Open(320, 64, 384)};
  BDRPOWImageAllocator nothingLeft(full);
  EXPECT_EQ(Code([&] { nothingLeft.AllocateAligned(AllocationKind::MirrorData, 32 * 2048, 32); }),
            VX_TOO_MUCH_DATA);
}

}  // namespace
