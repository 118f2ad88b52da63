#pragma once
// The descriptions of image files that the image reader knows, each read into a DiscLayout of
// tracks and sessions. Everything here reads hostile bytes: every offset, count and size is
// checked against the file before use, and whatever does not fit is a format error.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/wide_string.h"
#include "devices/disc_layout.h"
#include "platform/files.h"

namespace DrvLib::ImageContainers {

// Throws KException VX_INVALID_FORMAT: the description is not one the reader knows, or it
// does not fit the file.
[[noreturn]] void Decline();

// Reads of one open file that stay inside it; a read outside it, or a short one, declines.
class FileBytes {
 public:
  FileBytes(platform::files::File& file, uint64_t size) : file_(file), size_(size) {}
  uint64_t Size() const { return size_; }
  bool Holds(uint64_t offset, uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  std::vector<uint8_t> Read(uint64_t offset, uint64_t length) const;
  // Whether the bytes at `offset` are `expected`; false when they lie outside the file.
  bool Matches(uint64_t offset, std::span<const uint8_t> expected) const;
  bool Matches(uint64_t offset, std::string_view expected) const;

 private:
  platform::files::File& file_;
  uint64_t size_;
};

// How a track's sectors are stored: `leading` bytes, the 2048 user bytes, `trailing` bytes.
struct SectorFormat {
  uint16_t stored;
  uint16_t leading;
  uint16_t trailing;
};
namespace Formats {
inline constexpr SectorFormat kPlain{2048, 0, 0};
inline constexpr SectorFormat kWhole{2352, 0, 0};  // audio, or a raw sector read as stored
inline constexpr SectorFormat kRawMode1{2352, 16, 288};
inline constexpr SectorFormat kRawForm1{2352, 24, 280};
inline constexpr SectorFormat kRawForm2{2352, 24, 4};
inline constexpr SectorFormat kMode2AfterHeader{2352, 16, 0};
inline constexpr SectorFormat kRawPlus16{2368, 16, 304};
inline constexpr SectorFormat kRawPlus96{2448, 16, 384};
inline constexpr SectorFormat kXAForm1Body{2056, 8, 0};
inline constexpr SectorFormat kXAForm2Body{2332, 8, 0};
inline constexpr SectorFormat kMode2Body{2336, 8, 280};  // sub-header and 2328 bytes
}  // namespace Formats
void SetFormat(DiscLayout::Track& track, SectorFormat format);

// The file beside `path` with its extension replaced by `extension` (no dot), its name
// compared ignoring case; nothing when there is none.
std::optional<KWideString> FindSibling(const KWideString& path, std::u16string_view extension);
// A whole description file of at most `maxBytes`; larger or unreadable declines.
std::string ReadWholeFile(const KWideString& path, uint64_t maxBytes);

// The data file is the image file itself unless a description names another.
struct Description {
  DiscLayout layout;
  std::optional<KWideString> dataPath;
  // A file of the sectors' sub-channel, 96 bytes to each 2352-byte sector of the data file,
  // the eight channels one after another (P first), 12 bytes each.
  std::optional<KWideString> subChannelPath;
};

// One track whose format the first sector tells.
Description ReadProbed();
Description ReadBySize(const FileBytes& image);
Description ReadGI(const FileBytes& image);
Description ReadPDI(const FileBytes& image);
Description ReadRawDetected(const FileBytes& image);
// Nothing when there is no cue sheet beside the image.
std::optional<Description> ReadCueSheet(const KWideString& imagePath);
// Nothing when there is no control file beside the image.
std::optional<Description> ReadCloneCD(const KWideString& imagePath);
Description ReadMediaDescriptor(const KWideString& imagePath, const FileBytes& image);
Description ReadNero(const FileBytes& image);
Description ReadCDI(const FileBytes& image);

// Places every track in the file (probing the formats left open), checks that all of it lies
// inside the file and sets the medium type.
void CompleteLayout(DiscLayout& layout, const FileBytes& data);

}  // namespace DrvLib::ImageContainers
