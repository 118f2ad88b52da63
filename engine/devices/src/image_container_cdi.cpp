// CDI images: the sectors first, then a little-endian description of sessions and tracks
// whose place the last 8 bytes of the file give. The description is read in order, field
// after field, and several of its parts are skipped by lengths that depend on its version.
#include "core/byte_order.h"
#include "core/byte_view.h"
#include "image_containers.h"

namespace DrvLib::ImageContainers {
namespace {

// Bounds what is read into memory, as the place of the description comes from the file itself.
constexpr uint64_t kMaxDescription = 16 << 20;
constexpr uint32_t kVersion2 = 0x80000004;
constexpr uint32_t kVersion3 = 0x80000005;
constexpr uint32_t kVersion35 = 0x80000006;

struct CdiFooter {
  Le32 version;
  Le32 headerOffset;
};
static_assert(sizeof(CdiFooter) == 8);

// Reads the description strictly forwards: each call moves the position, so a field that is not
// wanted must still be read or skipped, or all later ones shift.
class Cursor {
 public:
  explicit Cursor(core::ByteView bytes) : bytes_(bytes) {}
  void Skip(size_t n) {
    // Checked before the position moves, so a length taken from the file cannot carry it past the
    // end.
    if (!bytes_.Holds(at_, n)) Decline();
    at_ += n;
  }
  uint8_t U8() { return Take<uint8_t>(); }
  uint16_t U16() { return Take<Le16>(); }
  uint32_t U32() { return Take<Le32>(); }

 private:
  template <typename T>
  T Take() {
    const auto value = bytes_.read<T>(at_);
    at_ += sizeof(T);
    return value;
  }
  core::ByteView bytes_;
  size_t at_ = 0;
};

SectorFormat FormatOf(uint32_t sizeCode, uint32_t mode, uint8_t& probe) {
  probe = 0;
  switch (sizeCode) {
    case 0:
      return Formats::kPlain;
    case 1:
      return {2352, 16, 0};
    case 2:
      // For this size code the mode picks the layout; a mode other than 0 to 2 is taken as whole
      // sectors and marked with `probe`.
      if (mode == 0) return Formats::kWhole;
      if (mode == 1) return Formats::kRawMode1;
      if (mode == 2) return Formats::kRawForm1;
      probe = 1;
      return Formats::kWhole;
    case 3:
      return Formats::kRawPlus16;
    case 4:
      return Formats::kRawPlus96;
    default:
      return {2448, 0, 0};
  }
}

}  // namespace

Description ReadCDI(const FileBytes& image) {
  if (image.Size() < sizeof(CdiFooter)) Decline();
  const auto tail = image.Read(image.Size() - sizeof(CdiFooter), sizeof(CdiFooter));
  const auto footer = core::ByteView(tail).read<CdiFooter>(0);
  const uint32_t version = footer.version;
  const uint64_t end = image.Size() - sizeof(CdiFooter);
  uint64_t start;
  // These versions count the offset from the start of the file, the later one back from its end:
  // in a file of 1000000 bytes an offset of 2000 means 998000.
  if (version == kVersion2 || version == kVersion3) {
    start = footer.headerOffset;
  } else if (version == kVersion35) {
    if (footer.headerOffset > image.Size()) Decline();
    start = image.Size() - footer.headerOffset;
  } else {
    Decline();
  }
  // The order matters: `end - start` is unsigned and would wrap if start lay past the end.
  if (start > end || end - start > kMaxDescription) Decline();
  const auto description = image.Read(start, end - start);
  Cursor in{core::ByteView(description)};

  Description d;
  auto& layout = d.layout;
  const uint16_t sessions = in.U16();
  if (sessions > 99) Decline();
  for (uint16_t s = 0; s < sessions; ++s) {
    const uint16_t tracks = in.U16();
    // The limit of 99 holds for the disc as a whole, not only for each session.
    if (tracks > 99 || layout.tracks.size() + tracks > 99) Decline();
    // A session without tracks ends the list; the sessions before it are kept.
    if (tracks == 0) break;
    // Track numbers count from 1 and run on across sessions: after three tracks the next session
    // begins at 4.
    const auto first = static_cast<uint16_t>(layout.tracks.size() + 1);
    for (uint16_t t = 0; t < tracks; ++t) {
      if (in.U32() != 0) in.Skip(8);
      in.Skip(24);
      const uint8_t nameLength = in.U8();
      // The name has no fixed size, so its length byte sets the step: a name of 12 bytes skips 31.
      in.Skip(size_t{nameLength} + 19);
      if (in.U32() == 0x80000000) in.Skip(8);
      in.Skip(2);
      const uint32_t pregap = in.U32();
      const uint32_t size = in.U32();
      in.Skip(6);
      const uint32_t mode = in.U32();
      in.Skip(12);
      const uint32_t trackStart = in.U32();
      in.Skip(20);
      const uint32_t sizeCode = in.U32();
      DiscLayout::Track track;
      track.session = static_cast<uint8_t>(s + 1);
      track.start = trackStart;
      track.size = size;
      const SectorFormat format = FormatOf(sizeCode, mode, track.probe);
      SetFormat(track, format);
      // Multiplied in 64 bits so that the check below sees the true size; 150 sectors of 2352
      // bytes make 352800.
      const uint64_t gap = uint64_t{pregap} * format.stored;
      if (gap > UINT32_MAX) Decline();
      track.gapBytes = static_cast<uint32_t>(gap);
      layout.tracks.push_back(std::move(track));
      in.Skip(29);
      // Later versions have a longer track record, whose last part is there only when the marker
      // has all bits set.
      if (version != kVersion2) {
        in.Skip(5);
        if (in.U32() == 0xFFFFFFFF) in.Skip(78);
      }
    }
    // Added after the track loop, when the size of the list is the number of the session's last
    // track.
    layout.sessions.push_back({first, static_cast<uint16_t>(layout.tracks.size())});
    in.Skip(13);
  }
  return d;
}

}  // namespace DrvLib::ImageContainers
