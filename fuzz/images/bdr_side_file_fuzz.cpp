// The BD-R recorder's side file, the tables that keep its tracks and relocated clusters
// across recorder objects. The input is the side file, then a piece with the image file (its
// bytes, or "=SIZE" for that many zero bytes). Beyond not crashing: the tables are taken whole
// or not at all, and only when they fit the medium and the image (tracks in order from the
// first cluster, every recorded sector and relocated cluster inside the file, no more entries
// than the file's bytes hold); the recorder's answers agree with them; a read is answered
// only from inside the image; the tables saved by a close read back the same.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/image_recorders.h"
#include "fuzz_check.h"
#include "pieces.h"
#include "scratch_files.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using DrvLib::BDRImageDevice;
using Bytes = std::vector<uint8_t>;

constexpr uint64_t kCluster = BDRImageDevice::kClusterSectors;
constexpr uint64_t kSector = 2048;
constexpr uint32_t kNone = BDRImageDevice::kNone;

bool Same(const BDRImageDevice::TrackEntry& a, const BDRImageDevice::TrackEntry& b) {
  return a.startCluster == b.startCluster && a.clusters == b.clusters &&
         a.lastRecordedAddress == b.lastRecordedAddress &&
         a.nextWritableCluster == b.nextWritableCluster;
}
bool SameTables(const BDRImageDevice& a, const BDRImageDevice& b) {
  if (a.GetTracks().size() != b.GetTracks().size()) return false;
  if (a.GetRelocations().size() != b.GetRelocations().size()) return false;
  for (size_t i = 0; i < a.GetTracks().size(); ++i) {
    if (!Same(a.GetTracks()[i], b.GetTracks()[i])) return false;
  }
  for (size_t i = 0; i < a.GetRelocations().size(); ++i) {
    const auto& x = a.GetRelocations()[i];
    const auto& y = b.GetRelocations()[i];
    if (x.logicalCluster != y.logicalCluster || x.fileCluster != y.fileCluster) return false;
  }
  return true;
}

uint64_t FileClusterOf(const BDRImageDevice& device, uint64_t cluster) {
  for (const auto& r : device.GetRelocations()) {
    if (r.logicalCluster == cluster) return r.fileCluster;
  }
  return cluster;
}

void CheckTables(const BDRImageDevice& device, uint64_t sideSize, uint64_t imageSize) {
  const auto& tracks = device.GetTracks();
  const auto& relocations = device.GetRelocations();
  if (tracks.empty()) {
    FUZZ_CHECK(relocations.empty());
    return;
  }
  // N, the entries, the spare area, M and the relocations: every entry is bytes of the file.
  FUZZ_CHECK(8 + 16 * (tracks.size() + 1) + 8 * relocations.size() == sideSize);
  uint64_t next = 0;
  for (const auto& t : tracks) {
    FUZZ_CHECK(t.startCluster == next && t.clusters != 0);
    next = t.EndCluster();
    FUZZ_CHECK(next <= BDRImageDevice::kFormattedClusters + BDRImageDevice::kSpareClusters + 1);
    if (t.nextWritableCluster != kNone) {
      FUZZ_CHECK(t.nextWritableCluster >= t.startCluster && t.nextWritableCluster < next);
    }
    if (t.lastRecordedAddress != kNone) {
      FUZZ_CHECK((uint64_t{t.lastRecordedAddress} + 1) * kSector <= imageSize);
    }
  }
  for (const auto& r : relocations) {
    FUZZ_CHECK(r.logicalCluster < next);
    FUZZ_CHECK((uint64_t{r.fileCluster} + 1) * kCluster * kSector <= imageSize);
  }
}

// `image` holds the image file's bytes, or nothing for one of `imageSize` zero bytes.
void Drive(BDRImageDevice& device, uint64_t imageSize, const Bytes& image) {
  const auto& tracks = device.GetTracks();
  DrvLib::DiscStatusBlock disc{};
  FUZZ_CHECK(device.ReadDiscInformation(disc));
  FUZZ_CHECK(disc.LastTrackInLastSession() == tracks.size());
  std::vector<uint8_t> toc(12);
  FUZZ_CHECK(device.ReadTOC(0, toc, 0, false, 0) == true);
  std::vector<uint8_t> buffer(kCluster * kSector);
  for (size_t i = 0; i < tracks.size(); ++i) {
    const auto& t = tracks[i];
    DrvLib::TrackInformation info{};
    FUZZ_CHECK(device.ReadTrackInformation(uint32_t(i + 1), info, 1));
    FUZZ_CHECK(uint64_t{uint32_t(info.trackStart)} == t.startCluster * kCluster);
    FUZZ_CHECK(uint64_t{uint32_t(info.trackSize)} == uint64_t{t.clusters} * kCluster);
    // The first sectors of the track, and the last one recorded in it.
    for (const uint64_t sector :
         {uint64_t{t.startCluster} * kCluster, uint64_t{t.lastRecordedAddress}}) {
      if (sector == kNone || sector > INT32_MAX - 2) continue;
      const bool read = device.Read10(static_cast<int32_t>(sector), 2, buffer);
      const uint64_t from = FileClusterOf(device, sector / kCluster) * kCluster + sector % kCluster;
      const uint64_t second =
          FileClusterOf(device, (sector + 1) / kCluster) * kCluster + (sector + 1) % kCluster;
      if (!read) continue;
      FUZZ_CHECK((from + 1) * kSector <= imageSize && (second + 1) * kSector <= imageSize);
      if (!image.empty()) {
        FUZZ_CHECK(std::equal(buffer.begin(), buffer.begin() + kSector,
                              image.begin() + static_cast<ptrdiff_t>(from * kSector)));
      }
    }
  }
  const uint64_t end = tracks.empty() ? 0 : tracks.back().EndCluster() * kCluster;
  if (end < INT32_MAX) FUZZ_CHECK(!device.Read10(static_cast<int32_t>(end), 1, buffer));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& scratch = fuzz::ScratchFolder::Get();
  scratch.Reset();
  const auto pieces = fuzz::SplitPieces({data, size}, 2);
  const fs::path side = scratch.Write("disc.bdi", pieces[0]);
  if (pieces.size() < 2 || !fuzz::WriteFilePiece(scratch, "disc.img", pieces[1])) return 0;
  const fs::path imagePath = scratch.Path() / "disc.img";
  const bool imageBytes = !pieces[1].empty() && pieces[1][0] != '=';
  const Bytes image = imageBytes ? Bytes(pieces[1].begin(), pieces[1].end()) : Bytes{};
  const uint64_t imageSize = fs::file_size(imagePath);

  const KWideString path = KWideString::FromHost(imagePath.string());
  {
    BDRImageDevice device(path);
    CheckTables(device, pieces[0].size(), imageSize);
    Drive(device, imageSize, image);

    // A close after an open for writing saves the tables; the next recorder reads them back.
    const bool taken = !device.GetTracks().empty();
    FUZZ_CHECK(device.OpenImage(BDRImageDevice::kForWriting));
    FUZZ_CHECK(device.CloseImage());
    BDRImageDevice again(path);
    FUZZ_CHECK(SameTables(device, again));
    FUZZ_CHECK(!taken || !again.GetTracks().empty());
  }
  // Nothing written to the image by opening and closing it.
  FUZZ_CHECK(fs::file_size(imagePath) == imageSize);
  if (imageBytes) FUZZ_CHECK(fuzz::ReadFileBytes(imagePath) == image);
  (void)side;
  scratch.CheckNothingEscaped();
  return 0;
}
