// The image reader over every container it knows: the first byte of an input chooses the
// image's extension (and so its reader), the last piece is the image file, and the pieces
// before it are the files beside it (a cue sheet, a control file, a sub-channel file, a
// Media Descriptor file, a BIN that a sheet names). The device is then driven as the engine
// drives a disc: TOC, disc and track information, capacity, index positions, and READ(10) and
// READ CD over every track, its pre-gap and a little beyond the recorded end.
//
// Beyond not crashing: the disc holds at most the 99 tracks of a CD, in order, inside 32-bit
// addresses; every track's sectors lie inside the data file; a read inside a track answers
// exactly the bytes the file stores there, one outside the disc fails; the answers agree with
// the layout; and the image and the files beside it are left as they were.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/byte_order.h"
#include "core/exception.h"
#include "devices/cue_sheet.h"
#include "devices/image_reader.h"
#include "devices/sector_codec.h"
#include "fuzz_check.h"
#include "pieces.h"
#include "scratch_files.h"
#include "scratch_folder.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;
using DrvLib::DiscLayout;
using DrvLib::VDImageDevice;
using Bytes = std::vector<uint8_t>;

constexpr const char* kExtensions[] = {"iso", "bin", "img", "mdf", "nrg", "cdi",
                                       "gi",  "pdi", "dmg", "b5i", "b6i"};
constexpr size_t kUser = 2048;
constexpr uint32_t kMaxCDTracks = 99;
// Sectors read at the start and at the end of each track (all of a shorter one).
constexpr uint32_t kSampleSectors = 6;
// The zeros a piece may ask for: the walk reads the data file whole to compare.
constexpr uint64_t kLargestCompanion = 1 << 20;

bool PromisedCode(int32_t code) {
  return code == VX_FILE_NOT_OPENED || code == VX_INVALID_FORMAT ||
         CueSheetParser::IsSheetError(code);
}

// What every file of the folder is: its path, size and last change. A write of the reader
// would change one of them.
using Snapshot = std::vector<std::tuple<fs::path, uintmax_t, fs::file_time_type>>;
Snapshot Take(const fs::path& folder) {
  Snapshot s;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error)) {
      s.emplace_back(it->path(), it->file_size(error), it->last_write_time(error));
    }
  }
  std::sort(s.begin(), s.end());
  return s;
}

uint32_t StoredGapSectors(const DiscLayout::Track& track) {
  return track.gapBytes / track.storedSectorSize;
}

void CheckLayout(const DiscLayout& layout, uint64_t dataSize) {
  FUZZ_CHECK(layout.tracks.size() <= kMaxCDTracks);
  FUZZ_CHECK(layout.fileSize == static_cast<int64_t>(dataSize));
  uint64_t previousEnd = 0;
  for (size_t i = 0; i < layout.tracks.size(); ++i) {
    const auto& t = layout.tracks[i];
    FUZZ_CHECK(t.storedSectorSize != 0);
    FUZZ_CHECK(t.leadingBytes + kUser <= t.storedSectorSize);
    FUZZ_CHECK(t.leadingBytes + t.trailingBytes <= t.storedSectorSize);
    FUZZ_CHECK(t.End() <= UINT32_MAX);
    FUZZ_CHECK(t.start >= previousEnd);
    // The track's sectors and its stored pre-gap inside the file.
    const uint64_t gap = uint64_t{StoredGapSectors(t)} * t.storedSectorSize;
    FUZZ_CHECK(t.fileOffset >= gap);
    FUZZ_CHECK(t.fileOffset <= dataSize);
    FUZZ_CHECK(uint64_t{t.size} * t.storedSectorSize <= dataSize - t.fileOffset);
    FUZZ_CHECK(t.session >= 1 && (i == 0 || t.session >= layout.tracks[i - 1].session));
    // Index positions lie in the track or in its pre-gap.
    const uint64_t earliest =
        uint64_t{t.start} -
        std::min<uint64_t>(t.start, uint64_t{StoredGapSectors(t)} + t.unstoredPregap);
    for (size_t n = 0; n < t.indexes.size(); ++n) {
      FUZZ_CHECK(t.indexes[n] <= t.End());
      if (n >= 1) FUZZ_CHECK(t.indexes[n] >= t.start);
      if (n == 0) FUZZ_CHECK(t.indexes[n] >= earliest);
    }
    previousEnd = t.End();
  }
  uint16_t expected = 1;
  for (const auto& session : layout.sessions) {
    FUZZ_CHECK(session.firstTrack == expected && session.lastTrack >= session.firstTrack);
    expected = static_cast<uint16_t>(session.lastTrack + 1);
  }
  FUZZ_CHECK(layout.tracks.empty() ? layout.sessions.empty() || expected == 1
                                   : expected == layout.tracks.size() + 1);
}

// Where sector `sector` of the disc is stored; null for a sector that reads as zeros.
const uint8_t* StoredAt(const DiscLayout::Track& t, int64_t sector, const Bytes& data) {
  const int64_t offset =
      static_cast<int64_t>(t.fileOffset) + (sector - t.start) * t.storedSectorSize;
  if (sector < int64_t{t.start} - int64_t{StoredGapSectors(t)}) return nullptr;
  FUZZ_CHECK(offset >= 0 && uint64_t(offset) + t.storedSectorSize <= data.size());
  return data.data() + offset;
}

// The 2048 bytes that READ(10) answers for a sector stored at `stored`.
Bytes UserPart(const DiscLayout::Track& t, const uint8_t* stored) {
  Bytes sector(stored, stored + t.storedSectorSize);
  if (t.scrambled) {
    SectorCodec::Scramble(
        std::span<uint8_t, SectorCodec::kSectorSize>(sector.data(), SectorCodec::kSectorSize));
  }
  return Bytes(sector.begin() + t.leadingBytes, sector.begin() + t.leadingBytes + kUser);
}

class Drive {
 public:
  Drive(VDImageDevice& device, const Bytes& data) : device_(device), data_(data) {}

  void ReadsOfTrack(size_t index) {
    const auto& layout = device_.GetLayout();
    const auto& t = layout.tracks[index];
    const uint64_t previousEnd = index == 0 ? 0 : layout.tracks[index - 1].End();
    // The pre-gap: what the file stores before the track, then the zeros it does not.
    const int64_t gapSectors = int64_t{StoredGapSectors(t)} + t.unstoredPregap;
    const int64_t gapStart = std::max<int64_t>(int64_t{t.start} - gapSectors, int64_t(previousEnd));
    Range(t, std::max<int64_t>(gapStart, int64_t{t.start} - kSampleSectors), t.start);
    if (t.size <= 2 * kSampleSectors) {
      Range(t, t.start, static_cast<int64_t>(t.End()));
    } else {
      Range(t, t.start, t.start + kSampleSectors);
      Range(t, static_cast<int64_t>(t.End()) - kSampleSectors, static_cast<int64_t>(t.End()));
    }
    if (gapStart < int64_t{t.start}) ReadCDOf(t, gapStart);
    if (t.size > 0) {
      ReadCDOf(t, t.start);
      ReadCDOf(t, static_cast<int64_t>(t.End()) - 1);
    }
  }

  void ReadsBeyond(uint32_t recordedEnd) {
    for (uint32_t extra = 0; extra < 3; ++extra) {
      const uint32_t sector = recordedEnd + extra;
      if (sector > INT32_MAX) break;
      FUZZ_CHECK(!device_.Read10(static_cast<int32_t>(sector), 1, buffer_));
      FUZZ_CHECK(!device_.ReadCD(static_cast<int32_t>(sector), 1, 0xF8, 0, buffer_));
    }
    if (recordedEnd > 0 && recordedEnd <= INT32_MAX) {
      // A read that runs past the end fails whole.
      FUZZ_CHECK(!device_.Read10(static_cast<int32_t>(recordedEnd - 1), 2, buffer_));
    }
  }

 private:
  // READ(10) of the sectors [first, end) of track `t` or its pre-gap, in one command.
  void Range(const DiscLayout::Track& t, int64_t first, int64_t end) {
    if (first >= end || first < 0 || end > INT32_MAX) return;
    const auto count = static_cast<uint16_t>(end - first);
    FUZZ_CHECK(device_.Read10(static_cast<int32_t>(first), count, buffer_));
    for (int64_t s = first; s < end; ++s) {
      const auto got = std::span(buffer_).subspan(size_t(s - first) * kUser, kUser);
      const uint8_t* stored = StoredAt(t, s, data_);
      if (!stored) {
        FUZZ_CHECK(std::all_of(got.begin(), got.end(), [](uint8_t b) { return b == 0; }));
        continue;
      }
      const Bytes expected = UserPart(t, stored);
      FUZZ_CHECK(std::equal(got.begin(), got.end(), expected.begin()));
    }
  }

  // READ CD of one sector of a track in the forms the engine asks for: the whole sector with
  // each sub-channel form, and the user data alone.
  void ReadCDOf(const DiscLayout::Track& t, int64_t sector) {
    if (sector < 0 || sector > INT32_MAX) return;
    const auto lba = static_cast<int32_t>(sector);
    const uint8_t* stored = StoredAt(t, sector, data_);
    for (const uint8_t sub : {0, 1, 2, 4}) {
      FUZZ_CHECK(device_.ReadCD(lba, 1, 0xF8, sub, buffer_));
      if (sub == 0 && stored && t.storedSectorSize >= 2352 && !t.scrambled) {
        FUZZ_CHECK(std::equal(stored, stored + 2352, buffer_.begin()));
      }
    }
    FUZZ_CHECK(device_.ReadCD(lba, 1, 0x10, 0, buffer_));
    const size_t user = size_t{t.storedSectorSize} - t.leadingBytes - t.trailingBytes;
    if (stored && !t.scrambled) {
      FUZZ_CHECK(
          std::equal(stored + t.leadingBytes, stored + t.leadingBytes + user, buffer_.begin()));
    }
    // Two sectors read at once answer what two single reads do.
    if (sector + 1 < int64_t(t.End())) {
      FUZZ_CHECK(device_.ReadCD(lba, 2, 0xF8, 1, buffer_));
      const Bytes both(buffer_.begin(), buffer_.begin() + 2 * (2352 + 96));
      FUZZ_CHECK(device_.ReadCD(lba + 1, 1, 0xF8, 1, buffer_));
      FUZZ_CHECK(std::equal(both.begin() + 2352 + 96, both.end(), buffer_.begin()));
    }
  }

  VDImageDevice& device_;
  const Bytes& data_;
  // Room for the longest command the walk makes: 2 x (65535 + 96) bytes of READ CD.
  static inline std::vector<uint8_t> buffer_ =
      std::vector<uint8_t>(2 * (65535 + 96) + 2 * kSampleSectors * kUser);
};

void CheckAnswers(VDImageDevice& device) {
  const auto& layout = device.GetLayout();
  const uint32_t recordedEnd = layout.tracks.empty() ? 0 : uint32_t(layout.tracks.back().End());
  DrvLib::Capacity capacity;
  FUZZ_CHECK(device.ReadCapacity(capacity) == !layout.tracks.empty());
  if (!layout.tracks.empty()) FUZZ_CHECK(capacity.lastBlock == recordedEnd - 1);

  DrvLib::DiscStatusBlock disc{};
  FUZZ_CHECK(device.ReadDiscInformation(disc));
  FUZZ_CHECK(disc.Sessions() == layout.sessions.size());
  if (!layout.sessions.empty()) {
    FUZZ_CHECK(disc.FirstTrackInLastSession() == layout.sessions.back().firstTrack);
    FUZZ_CHECK(disc.LastTrackInLastSession() == layout.sessions.back().lastTrack);
  }

  // READ TOC, LBA form, into a buffer that takes every descriptor and into one that does not.
  for (const size_t room : {size_t{4 + 8 * 101}, size_t{12}}) {
    std::vector<uint8_t> toc(room, 0xEE);
    const bool ok = device.ReadTOC(0, toc, 0, false, 0);
    FUZZ_CHECK(ok == !layout.tracks.empty());
    if (!ok) continue;
    const size_t length = size_t{toc[0]} << 8 | toc[1];
    FUZZ_CHECK(length + 2 <= room && (length - 2) % 8 == 0);
    const size_t descriptors = (length - 2) / 8;
    FUZZ_CHECK(descriptors <= layout.tracks.size() + 1);
    for (size_t d = 0; d < descriptors; ++d) {
      const uint8_t* entry = toc.data() + 4 + 8 * d;
      const uint32_t start =
          uint32_t(entry[4]) << 24 | uint32_t(entry[5]) << 16 | uint32_t(entry[6]) << 8 | entry[7];
      if (d < layout.tracks.size()) {
        FUZZ_CHECK(entry[2] == d + 1);
        FUZZ_CHECK(start == layout.tracks[d].start);
      } else {
        FUZZ_CHECK(entry[2] == 0xAA && start == recordedEnd);
      }
    }
    std::vector<uint8_t> sessions(12);
    FUZZ_CHECK(device.ReadTOC(1, sessions, 0, true, 0));
  }

  for (size_t i = 0; i < layout.tracks.size(); ++i) {
    const auto& t = layout.tracks[i];
    DrvLib::TrackInformation info{};
    FUZZ_CHECK(device.ReadTrackInformation(uint32_t(i + 1), info, 1));
    FUZZ_CHECK(info.Track() == i + 1 && info.Session() == t.session);
    FUZZ_CHECK(uint32_t(info.trackStart) == t.start && uint32_t(info.trackSize) == t.size);
    if (t.size > 0) {
      FUZZ_CHECK(device.ReadTrackInformation(t.start, info, 0));
      FUZZ_CHECK(info.Track() == i + 1);
    }
    std::vector<uint32_t> indexes;
    const int32_t found = device.GetTrackIndexes(uint32_t(i + 1), indexes);
    FUZZ_CHECK(found == (t.indexes.empty() ? 2 : 0) && indexes == t.indexes);
  }
  DrvLib::TrackInformation info{};
  FUZZ_CHECK(!device.ReadTrackInformation(uint32_t(layout.tracks.size() + 1), info, 1) ||
             layout.tracks.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& scratch = fuzz::ScratchFolder::Get();
  scratch.Reset();
  fuzz::Choices choices({data, size});
  const char* extension = kExtensions[choices.Byte() % std::size(kExtensions)];
  const auto pieces = fuzz::SplitPieces(choices.Rest(), 8);
  const std::string imageName = std::string("disc.") + extension;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    fuzz::WriteNamedPiece(scratch, pieces[i], kLargestCompanion);
  }
  std::error_code error;
  if (fs::exists(scratch.Path() / imageName, error)) return 0;
  const fs::path imagePath = scratch.Write(imageName, pieces.back());
  const Snapshot before = Take(scratch.Path());

  try {
    VDImageDevice device(KWideString::FromHost(imagePath.string()), false);
    const fs::path dataPath = fs::path(device.GetImagePath().GetHost()).lexically_normal();
    const auto& layout = device.GetLayout();
    // A sheet may name a file anywhere by its full path; only the layout of such a one is
    // checked, against the file's size.
    if (!dataPath.string().starts_with(scratch.Path().string() + "/")) {
      CheckLayout(layout, fs::file_size(dataPath, error));
    } else {
      const Bytes dataFile = dataPath == imagePath
                                 ? Bytes(pieces.back().begin(), pieces.back().end())
                                 : fuzz::ReadFileBytes(dataPath);
      CheckLayout(layout, dataFile.size());
      CheckAnswers(device);
      Drive drive(device, dataFile);
      for (size_t i = 0; i < layout.tracks.size(); ++i) drive.ReadsOfTrack(i);
      drive.ReadsBeyond(layout.tracks.empty() ? 0 : uint32_t(layout.tracks.back().End()));
    }
  } catch (const KException& e) {
    FUZZ_CHECK(PromisedCode(e.Code()));
  }

  // The reader only reads: the image and every file beside it are as they were.
  FUZZ_CHECK(Take(scratch.Path()) == before);
  scratch.CheckNothingEscaped();
  return 0;
}
