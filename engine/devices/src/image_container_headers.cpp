// Images that describe themselves by their size or by a few bytes at fixed places: plain
// ISO files and their raw variants, and the images with a header in front of the sectors.
#include <array>

#include "image_containers.h"

namespace DrvLib::ImageContainers {
namespace {

using namespace std::string_view_literals;

constexpr uint64_t kVolumeDescriptorOffset = 16 * 2048;  // ECMA-119 8.1: sector 16
constexpr auto kPrimaryDescriptor =
    "\x01"
    "CD001"
    "\x01\x00"sv;
constexpr auto kExtendedArea =
    "\x00"
    "BEA01"
    "\x01\x00"sv;  // ECMA-167 2/9.2
constexpr std::array<uint8_t, 12> kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

bool SyncAt(const FileBytes& image, uint64_t offset) { return image.Matches(offset, kSync); }
bool HeaderAt(const FileBytes& image, uint64_t offset, std::array<uint8_t, 4> header) {
  return SyncAt(image, offset) && image.Matches(offset + 12, header);
}

// One track at sector 0 of whatever whole sectors follow `gap` bytes.
Description OneTrack(const FileBytes& image, SectorFormat format, uint64_t gap) {
  if (image.Size() < gap) Decline();
  Description d;
  d.layout.AddTrack(0, static_cast<uint32_t>(
                           std::min<uint64_t>((image.Size() - gap) / format.stored, UINT32_MAX)));
  auto& track = d.layout.tracks.back();
  SetFormat(track, format);
  track.gapBytes = static_cast<uint32_t>(gap);
  return d;
}

}  // namespace

Description ReadBySize(const FileBytes& image) {
  const uint64_t size = image.Size();
  SectorFormat format = Formats::kPlain;
  if (size % 2048 == 0) {
    format = Formats::kPlain;
  } else if (size % 2352 == 0) {
    format = Formats::kRawForm1;
  } else if (size % 2056 == 0) {
    format = Formats::kXAForm1Body;
  } else if (size % 2332 == 0) {
    format = Formats::kXAForm2Body;
  }
  return OneTrack(image, format, 0);
}

Description ReadGI(const FileBytes& image) {
  if (!image.Matches(96, "\x00\x00\x22\x22\x22\x22\x2A"sv)) Decline();
  return OneTrack(image, Formats::kPlain, 152);
}

Description ReadPDI(const FileBytes& image) {
  constexpr uint64_t kHeader = 304;
  if (image.Matches(kVolumeDescriptorOffset, kPrimaryDescriptor)) Decline();
  if (!image.Matches(0, "TTAFMPVOBCDIMG\x01\x00"sv)) Decline();
  // The header of sector 00:02:00, Mode 1, as it looks after scrambling; the next sector's
  // header tells the stored sector size.
  if (HeaderAt(image, kHeader, {0x01, 0x82, 0x00, 0x61})) {
    for (const SectorFormat format : {Formats::kRawPlus16, Formats::kRawPlus96}) {
      if (HeaderAt(image, kHeader + format.stored, {0x01, 0x82, 0x01, 0x61})) {
        auto d = OneTrack(image, format, kHeader);
        d.layout.tracks.back().scrambled = true;
        return d;
      }
    }
    Decline();
  }
  if (HeaderAt(image, kHeader, {0x00, 0x02, 0x00, 0x01})) {
    return OneTrack(image, Formats::kRawMode1, kHeader);
  }
  if (image.Matches(kHeader + kVolumeDescriptorOffset, kPrimaryDescriptor) ||
      image.Matches(kHeader + kVolumeDescriptorOffset, kExtendedArea)) {
    return OneTrack(image, Formats::kPlain, kHeader);
  }
  Decline();
}

Description ReadRawDetected(const FileBytes& image) {
  if (image.Matches(kVolumeDescriptorOffset, kPrimaryDescriptor)) {
    const auto head = image.Read(0, 17 * 2048);
    if (!std::equal(kPrimaryDescriptor.begin(), kPrimaryDescriptor.end(),
                    head.begin() + kVolumeDescriptorOffset)) {
      Decline();
    }
    return OneTrack(image, Formats::kPlain, 0);
  }
  // The end of the first sector tells whether the file begins with the 150 sectors of the
  // first track's pre-gap.
  uint32_t pregap = 0;
  constexpr auto kZeros = "\0\0\0\0\0\0\0\0\0\0\0"sv;
  if (image.Matches(2336, kZeros) && image.Matches(2347, "\x90\x00\x48\x00\xD8"sv)) pregap = 150;
  SectorFormat format;
  if (image.Matches(2352, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x41\x01\x00\x00"sv)) {
    format = Formats::kRawPlus96;
  } else if (HeaderAt(image, 2352, {0x00, 0x02, 0x01, 0x01}) ||
             HeaderAt(image, 2352, {0x00, 0x00, 0x01, 0x01})) {
    format = Formats::kRawMode1;
  } else {
    Decline();
  }
  return OneTrack(image, format, uint64_t{pregap} * format.stored);
}

}  // namespace DrvLib::ImageContainers
