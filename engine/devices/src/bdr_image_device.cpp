// The BD-R recorder: formatted into one track and a spare area; written sequentially at each
// track's next writable cluster, and by pseudo-overwrite (a written cluster is written again
// elsewhere and the relocation table points to its new place). The side file keeps the
// tables across recorder objects.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "core/byte_view.h"
#include "core/local_files.h"
#include "devices/image_recorders.h"
#include "image_answers.h"
#include "platform/files.h"

namespace DrvLib {
namespace {

// Kept in 64 bits so that cluster numbers multiplied by it give byte offsets that don't wrap at 4
// GiB.
constexpr uint64_t kClusterBytes = uint64_t{BDRImageDevice::kClusterSectors} * 2048;
// Tracks and relocations a side file may name: no more than the medium has clusters.
constexpr uint64_t kMaxEntries =
    BDRImageDevice::kFormattedClusters + BDRImageDevice::kSpareClusters + 1;

// The side file, little-endian: N, N track entries, the spare area entry, M, M relocations.
struct SideTrackEntry {
  Le32 startCluster;
  Le32 clusters;
  Le32 lastRecordedAddress;
  Le32 nextWritableCluster;
};
// Entries are written and read as raw bytes, so padding would shift everything after the first
// one.
static_assert(sizeof(SideTrackEntry) == 16);
struct SideRelocation {
  Le32 logicalCluster;
  Le32 fileCluster;
};
static_assert(sizeof(SideRelocation) == 8);

SideTrackEntry ToSide(const BDRImageDevice::TrackEntry& t) {
  return {t.startCluster, t.clusters, t.lastRecordedAddress, t.nextWritableCluster};
}
BDRImageDevice::TrackEntry FromSide(const SideTrackEntry& t) {
  return {t.startCluster, t.clusters, t.lastRecordedAddress, t.nextWritableCluster};
}

// Copies the value's memory as it lies, so T must consist of little-endian fields without padding.
template <typename T>
void Append(std::vector<uint8_t>& out, const T& value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Whether a loaded table describes a disc that the image can hold: tracks in order inside the
// formatted area, the spare area after them, and every recorded sector and relocated cluster
// inside the image file.
bool Plausible(const std::vector<BDRImageDevice::TrackEntry>& tracks,
               const BDRImageDevice::TrackEntry& spare,
               const std::vector<BDRImageDevice::Relocation>& relocations, uint64_t imageSize) {
  constexpr uint32_t kNone = BDRImageDevice::kNone;
  const uint64_t imageSectors = imageSize / 2048;
  uint64_t next = 0;
  for (const auto& track : tracks) {
    // Each track starts where the one before it ended, the first at cluster 0: after a track of
    // clusters 0 to 99 the next must start at 100. With no tracks, next stays 0 and any relocation
    // is refused below.
    if (track.startCluster != next || track.clusters == 0) return false;
    next = track.EndCluster();
    if (track.nextWritableCluster != kNone &&
        (track.nextWritableCluster < track.startCluster || track.nextWritableCluster >= next)) {
      return false;
    }
    // This field counts sectors, unlike the other three, which count clusters.
    if (track.lastRecordedAddress != kNone && track.lastRecordedAddress >= imageSectors) {
      return false;
    }
  }
  if (next > spare.startCluster || spare.EndCluster() > kMaxEntries + 1) return false;
  for (const auto& r : relocations) {
    // The product is taken in 64 bits, and the whole target cluster must lie in the image, not
    // just its start.
    if (r.logicalCluster >= next || (uint64_t{r.fileCluster} + 1) * kClusterBytes > imageSize) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Loading here makes the state of an existing disc known before the image is opened.
BDRImageDevice::BDRImageDevice(KWideString imagePath)
    : ImageDeviceBase(std::move(imagePath), false) {
  LoadSideFile();
}

// Closing has to happen here: once the base destructor runs, a virtual call no longer reaches this
// class's CloseImage, and the tables would not be saved.
BDRImageDevice::~BDRImageDevice() {
  if (GetOpenMode() != kClosed) CloseImage();
}

KWideString BDRImageDevice::GetSideFilePath() const {
  const KWideString& path = GetImagePath();
  if (path.IsEmpty()) return {};
  const int dot = path.ReverseFind(u'.');
  const int slash = path.ReverseFind(u'/');
  if (dot < 0 || dot < slash) return u"bdi";
  // In "/a/disc.img" the last dot is at index 7, so eight characters are kept and the result is
  // "/a/disc.bdi".
  return path.Left(dot + 1) + u"bdi";
}

// The tables are emptied first, so every early return leaves an unformatted disc. The file is read
// into local tables, and the members are set only once all the checks have passed.
void BDRImageDevice::LoadSideFile() {
  tracks_.clear();
  relocations_.clear();
  spare_ = TrackEntry{};
  // A side file whose image is gone belongs to nothing.
  const auto image = StatFile(GetImagePath());
  if (!image || image->kind != platform::files::Kind::File) return;
  const KWideString sidePath = GetSideFilePath();
  if (sidePath.IsEmpty()) return;
  // The limit is the largest file the format allows: two 4-byte counts, the tracks plus the spare
  // entry, and the relocations.
  const auto bytes =
      platform::files::ReadFile(sidePath.GetHost(), 8 + sizeof(SideTrackEntry) * (kMaxEntries + 1) +
                                                        sizeof(SideRelocation) * kMaxEntries);
  if (!bytes) return;
  try {
    const core::ByteView view(
        std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    const uint32_t n = view.read<Le32>(0);
    // Checked before the loop, so that a damaged count can't make it run on.
    if (n > kMaxEntries) return;
    size_t at = 4;
    std::vector<TrackEntry> tracks;
    for (uint32_t i = 0; i < n; ++i, at += sizeof(SideTrackEntry)) {
      tracks.push_back(FromSide(view.read<SideTrackEntry>(at)));
    }
    const TrackEntry spare = FromSide(view.read<SideTrackEntry>(at));
    at += sizeof(SideTrackEntry);
    const uint32_t m = view.read<Le32>(at);
    at += 4;
    // The size must match exactly, with no bytes left over: one track and two relocations make 4 +
    // 16 + 16 + 4 + 16 = 56 bytes.
    if (m > kMaxEntries || view.size() != at + size_t{m} * sizeof(SideRelocation)) return;
    std::vector<Relocation> relocations;
    for (uint32_t i = 0; i < m; ++i, at += sizeof(SideRelocation)) {
      const auto r = view.read<SideRelocation>(at);
      relocations.push_back({r.logicalCluster, r.fileCluster});
    }
    if (!Plausible(tracks, spare, relocations, image->size)) return;
    tracks_ = std::move(tracks);
    spare_ = spare;
    relocations_ = std::move(relocations);
  } catch (const KException&) {
    // Cut short: the tables are not taken.
  }
}

// Writes the tables in the order in which LoadSideFile reads them. Without an image path there is
// nowhere to keep them, and that counts as success.
bool BDRImageDevice::SaveSideFile() {
  const KWideString sidePath = GetSideFilePath();
  if (sidePath.IsEmpty()) return true;
  std::vector<uint8_t> out;
  Append(out, Le32(static_cast<uint32_t>(tracks_.size())));
  for (const auto& track : tracks_) Append(out, ToSide(track));
  Append(out, ToSide(spare_));
  Append(out, Le32(static_cast<uint32_t>(relocations_.size())));
  for (const auto& r : relocations_) Append(out, SideRelocation{r.logicalCluster, r.fileCluster});
  if (!platform::files::WriteFileAtomically(sidePath.GetHost(), out)) {
    return Fail(ImageSense::kWriteError);
  }
  return true;
}

// The base opens the image first, because LoadSideFile takes nothing unless the image file exists.
// The tables this object held until now are replaced by those on disk.
bool BDRImageDevice::OpenImage(uint32_t mode) {
  if (!ImageDeviceBase::OpenImage(mode)) return false;
  LoadSideFile();
  return true;
}

bool BDRImageDevice::CloseImage() {
  // Asked before the base closes the image, as the mode no longer tells afterwards.
  const bool wasOpen = GetOpenMode() != kClosed;
  const bool closed = ImageDeviceBase::CloseImage();
  // The side file is written even if the base failed to close, and either failure makes the result
  // false. Overwrites change the tables in memory only, so this is where they reach the disk.
  return (!wasOpen || SaveSideFile()) && closed;
}

bool BDRImageDevice::FormatUnit(const FormatList&) {
  if (!EnsureWritable()) return false;
  // A disc that already has tracks isn't formatted a second time, so its tables can't be lost this
  // way.
  if (!tracks_.empty()) return Fail(ImageSense::kCannotRead, ImageSense::kNotFormattedAscq);
  tracks_ = {{0, kFormattedClusters, kNone, 0}};
  // The spare area starts one cluster after the formatted area, leaving a gap: with 100 formatted
  // and 10 spare clusters it covers 101 to 110 and ends at 111, the value kMaxEntries would have.
  spare_ = {kFormattedClusters + 1, kSpareClusters, kNone, kFormattedClusters + 1};
  return SaveSideFile() && Ok();
}

// Splits a track in two at the given sector address, which must be the start of a cluster.
bool BDRImageDevice::ReserveTrack(uint32_t value, bool addressForm) {
  if (tracks_.empty()) return Fail(ImageSense::kCannotRead, ImageSense::kNotFormattedAscq);
  if (!addressForm || value % kClusterSectors != 0) return Fail(ImageSense::kInvalidField);
  const uint32_t cluster = value / kClusterSectors;
  auto* track = TrackOf(cluster);
  // Only the unwritten part of a track can become a track of its own.
  if (!track || track->nextWritableCluster == kNone || track->nextWritableCluster >= cluster) {
    return Fail(ImageSense::kInvalidField);
  }
  // For a track of clusters 0 to 99 with 10 next writable, a split at 40 leaves the old track 0 to
  // 39, still writable at 10, and adds one of 60 clusters starting at 40.
  const uint32_t end = static_cast<uint32_t>(track->EndCluster());
  TrackEntry added{cluster, end - cluster, kNone, cluster};
  track->clusters -= added.clusters;
  // The insertion may move the entries and leave `track` dangling, so the old track is shortened
  // and its index taken beforehand. Inserting right behind it keeps the tracks in address order.
  tracks_.insert(tracks_.begin() + (track - tracks_.data()) + 1, added);
  return SaveSideFile() && Ok();
}

// Null for a cluster outside the tracks, which includes the spare area. The pointer holds only
// until tracks_ gains an entry.
BDRImageDevice::TrackEntry* BDRImageDevice::TrackOf(uint32_t cluster) {
  for (auto& track : tracks_) {
    if (cluster >= track.startCluster && cluster < track.EndCluster()) return &track;
  }
  return nullptr;
}

// A cluster without a relocation lies at its own place in the image.
uint32_t BDRImageDevice::FileClusterOf(uint32_t cluster) const {
  const auto found = std::ranges::find(relocations_, cluster, &Relocation::logicalCluster);
  return found == relocations_.end() ? cluster : found->fileCluster;
}

bool BDRImageDevice::Read10(int32_t lba, uint16_t count, DataBuffer buffer) {
  if (tracks_.empty()) return Fail(ImageSense::kCannotRead, ImageSense::kNotFormattedAscq);
  if (lba < 0 || buffer.size() < size_t{count} * kSectorSize)
    return Fail(ImageSense::kInvalidField);
  // The addressable area ends with the last track; spare clusters are reached only through
  // relocations.
  const uint64_t end = tracks_.back().EndCluster() * kClusterSectors;
  if (uint64_t(uint32_t(lba)) + count > end) return Fail(ImageSense::kOutOfRange);
  // Cluster by cluster, each from where its current content is.
  for (uint32_t done = 0; done < count;) {
    const uint32_t sector = static_cast<uint32_t>(lba) + done;
    const uint32_t cluster = sector / kClusterSectors;
    const uint32_t within = sector % kClusterSectors;
    // Stops each piece at a cluster boundary, because neighbouring clusters may lie far apart in
    // the file. With 32 sectors to a cluster, 40 sectors from address 30 are read as 2, 32 and 6.
    const uint32_t n = std::min<uint32_t>(count - done, kClusterSectors - within);
    const uint32_t from = FileClusterOf(cluster) * kClusterSectors + within;
    // The base's version is named because `from` is already a place in the file; this class's own
    // Read10 would relocate it again.
    if (!ImageDeviceBase::Read10(
            static_cast<int32_t>(from), static_cast<uint16_t>(n),
            buffer.subspan(size_t{done} * kSectorSize, size_t{n} * kSectorSize))) {
      return false;
    }
    done += n;
  }
  return Ok();
}

// Writes sectors that all lie in one cluster. The cluster's position against the track's next
// writable one decides between a sequential write, a refusal and an overwrite.
bool BDRImageDevice::WriteCluster(uint32_t cluster, uint32_t firstSector, uint16_t count,
                                  ConstDataBuffer data) {
  auto* track = TrackOf(cluster);
  if (!track) return Fail(ImageSense::kOutOfRange);
  if (cluster == track->nextWritableCluster) {
    if (!WriteAt(uint64_t{firstSector} * kSectorSize, data)) return false;
    track->lastRecordedAddress = firstSector + count - 1;
    // Rounds up to a whole cluster, so a partial write uses its cluster up: with 32 sectors to a
    // cluster, 5 sectors at 64 give (64 + 5 + 31) / 32 = 3. Writing the rest of cluster 2 later is
    // an overwrite.
    const uint64_t next = (uint64_t{firstSector} + count + kClusterSectors - 1) / kClusterSectors;
    track->nextWritableCluster = next >= track->EndCluster() ? kNone : static_cast<uint32_t>(next);
    return true;
  }
  // Beyond the next writable cluster nothing can be written yet; below it, or on a full
  // track, is an overwrite.
  if (track->nextWritableCluster != kNone && cluster > track->nextWritableCluster) {
    return Fail(ImageSense::kOutOfRange);
  }
  // Pseudo-overwrite: the cluster's current content with the new sectors laid over it goes
  // to the free cluster nearest to it, or to the spare area.
  TrackEntry* destination = nullptr;
  uint64_t best = UINT64_MAX;
  for (auto& candidate : tracks_) {
    if (candidate.nextWritableCluster == kNone) continue;
    // The numbers are unsigned, so the smaller is taken from the larger. On equal distances the
    // earlier track stays chosen.
    const uint64_t distance = candidate.nextWritableCluster > cluster
                                  ? candidate.nextWritableCluster - cluster
                                  : cluster - candidate.nextWritableCluster;
    if (distance < best) best = distance, destination = &candidate;
  }
  // The spare area is used only when no track has a writable cluster left; once it is full too,
  // the overwrite is refused.
  if (!destination) destination = &spare_;
  if (destination->nextWritableCluster == kNone) return Fail(ImageSense::kOutOfRange);
  std::vector<uint8_t> block(kClusterBytes);
  // This class's Read10 follows an existing relocation, so a second overwrite builds on the result
  // of the first and not on the cluster's original content.
  if (!Read10(static_cast<int32_t>(cluster * kClusterSectors), kClusterSectors, block))
    return false;
  // Only the sectors given are replaced: with 32 sectors to a cluster, sector 70 lands 6 sectors
  // into the block.
  std::copy(data.begin(), data.end(),
            block.begin() + static_cast<ptrdiff_t>((firstSector % kClusterSectors) * kSectorSize));
  const uint32_t target = destination->nextWritableCluster;
  // The data goes out before the tables change, so a failed write leaves the cluster pointing at
  // its previous content.
  if (!WriteAt(uint64_t{target} * kClusterBytes, block)) return false;
  // A cluster has at most one relocation, always straight to its latest place, so lookups never
  // follow a chain. Inserting at the upper bound keeps the list sorted by logical cluster.
  const auto existing = std::ranges::find(relocations_, cluster, &Relocation::logicalCluster);
  if (existing != relocations_.end()) relocations_.erase(existing);
  relocations_.insert(
      std::ranges::upper_bound(relocations_, cluster, {}, &Relocation::logicalCluster),
      {cluster, target});
  destination->nextWritableCluster = target + 1 >= destination->EndCluster() ? kNone : target + 1;
  return true;
}

bool BDRImageDevice::WriteSectors(int32_t lba, uint16_t count, ConstDataBuffer data) {
  if (tracks_.empty()) return Fail(ImageSense::kCannotRead, ImageSense::kNotFormattedAscq);
  // The data must fit the count exactly, whereas Read10 also accepts a larger buffer.
  if (lba < 0 || data.size() != size_t{count} * kSectorSize) return Fail(ImageSense::kInvalidField);
  // A write is placed cluster by cluster.
  for (uint32_t done = 0; done < count;) {
    const uint32_t sector = static_cast<uint32_t>(lba) + done;
    const uint32_t n = std::min<uint32_t>(count - done, kClusterSectors - sector % kClusterSectors);
    // A sequential piece moves the track's next writable cluster on, so the next piece finds its
    // own cluster writable. If a piece fails, those before it stay written.
    if (!WriteCluster(sector / kClusterSectors, sector, static_cast<uint16_t>(n),
                      data.subspan(size_t{done} * kSectorSize, size_t{n} * kSectorSize))) {
      return false;
    }
    done += n;
  }
  return Ok();
}

bool BDRImageDevice::ReadDiscInformation(DiscStatusBlock& block) {
  const uint8_t kept = block.status & 0x0F;
  block = DiscStatusBlock{};
  block.dataLength = sizeof(DiscStatusBlock);
  block.status = kept;
  block.validity = 0x03;
  // An unformatted disc reports status 0, and the session and track numbers stay as the fresh
  // block has them.
  if (tracks_.empty()) {
    block.status = 0;
    return Ok();
  }
  block.status = 0x0D;  // last session complete, disc appendable
  block.firstTrackOnDisc = 1;
  // All tracks belong to one session, so the last track's number is also the number of tracks.
  block.SetSessions(1);
  block.SetFirstTrackInLastSession(1);
  block.SetLastTrackInLastSession(static_cast<uint16_t>(tracks_.size()));
  return Ok();
}

bool BDRImageDevice::ReadTrackInformation(uint32_t address, TrackInformation& info, uint8_t) {
  // The address is a track number counted from 1. An unformatted disc has no tracks, so every
  // number is refused.
  if (address == 0 || address > tracks_.size()) return Fail(ImageSense::kInvalidField);
  const auto& track = tracks_[address - 1];
  info = TrackInformation{};
  info.dataLength = sizeof(TrackInformation);
  info.SetTrack(static_cast<uint16_t>(address));
  info.SetSession(1);
  info.trackMode = 0x04;
  info.dataMode = 0x01;
  // The tables count clusters and the reply counts sectors, hence the factor here and below.
  info.trackStart = track.startCluster * kClusterSectors;
  info.trackSize = track.clusters * kClusterSectors;
  info.fixedPacketSize = kClusterSectors;
  info.validity = 0;
  // Bit 0 of validity vouches for the next writable address and bit 1 for the last recorded one.
  // With 32 sectors to a cluster, a track of clusters 0 to 39 with 10 next writable has 1280 - 320
  // = 960 free blocks.
  if (track.nextWritableCluster != kNone) {
    info.validity |= 0x01;
    info.nextWritableAddress = track.nextWritableCluster * kClusterSectors;
    // The room left after the next writable address; a full track has none.
    info.freeBlocks =
        static_cast<uint32_t>(track.EndCluster() * kClusterSectors) - info.nextWritableAddress;
  } else {
    info.nextWritableAddress = kNone;
  }
  // Already a sector address, so it isn't multiplied; kNone goes out with its validity bit clear.
  info.lastRecordedAddress = track.lastRecordedAddress;
  if (track.lastRecordedAddress != kNone) info.validity |= 0x02;
  return Ok();
}

// Shows the disc as a single track starting at address 0, however many tracks ReserveTrack has
// made. Format 0 lists tracks and format 1 sessions.
bool BDRImageDevice::ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf, uint8_t) {
  if (format > 1) return Fail(ImageSense::kInvalidField);
  const ImageAnswers::TocEntry first{1, 4, 0};
  // The lead-out follows the highest recorded sector of any track, and stays 0 while nothing is
  // recorded.
  uint32_t leadOut = 0;
  for (const auto& track : tracks_) {
    if (track.lastRecordedAddress != kNone)
      leadOut = std::max(leadOut, track.lastRecordedAddress + 1);
  }
  const size_t filled =
      format == 0 ? ImageAnswers::FillTocTracks(buffer, std::span(&first, 1), leadOut, number, msf)
                  : ImageAnswers::FillTocSessions(buffer, 1, first, msf);
  if (filled == 0) return Fail(ImageSense::kInvalidField);
  return Ok();
}

bool BDRImageDevice::ReadCapacity(Capacity& capacity) {
  // The address of the last block, hence one less than the number of sectors. It covers the
  // formatted area without the spare clusters and is the same whatever has been written.
  capacity.lastBlock = kFormattedClusters * kClusterSectors - 1;
  capacity.blockLength = kSectorSize;
  return Ok();
}

}  // namespace DrvLib
