/*
 * Gives the image readers bounded reads of the image file, the search for a description file
 * beside it, and one way to give up. A reader tests signatures with Matches and fetches data with
 * Read, which Matches itself uses. Decline throws, so a failed read leaves the reader at once,
 * while a missing sibling is returned as nothing and left to the caller.
 */
#include "image_containers.h"

#include <algorithm>
#include <cstring>

#include "core/exception.h"
#include "core/local_files.h"
#include "vxdata.h"

namespace DrvLib::ImageContainers {

void Decline() { throw KException(VX_INVALID_FORMAT); }

std::vector<uint8_t> FileBytes::Read(uint64_t offset, uint64_t length) const {
  if (!Holds(offset, length)) Decline();
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  const auto n = file_.ReadAt(offset, bytes);
  if (!n || *n != bytes.size()) Decline();
  return bytes;
}

// A range outside the file is a plain mismatch, but a failed read inside it still declines through
// Read.
bool FileBytes::Matches(uint64_t offset, std::span<const uint8_t> expected) const {
  if (!Holds(offset, expected.size())) return false;
  return std::ranges::equal(Read(offset, expected.size()), expected);
}

bool FileBytes::Matches(uint64_t offset, std::string_view expected) const {
  return Matches(offset,
                 std::span(reinterpret_cast<const uint8_t*>(expected.data()), expected.size()));
}

void SetFormat(DiscLayout::Track& track, SectorFormat format) {
  track.storedSectorSize = format.stored;
  track.leadingBytes = format.leading;
  track.trailingBytes = format.trailing;
}

std::optional<KWideString> FindSibling(const KWideString& path, std::u16string_view extension) {
  const int slash = path.ReverseFind(u'/');
  const int dot = path.ReverseFind(u'.');
  // A dot before the last slash belongs to a folder: "/a.b/disc" keeps its whole path and becomes
  // "/a.b/disc.mds".
  const KWideString stem = dot > slash ? path.Left(dot) : path;
  KWideString wanted = stem + u"." + KWideString(extension);
  if (const auto status = StatFile(wanted); status && status->kind == platform::files::Kind::File) {
    return wanted;
  }
  // The same name in another case (DESIGN: sibling files are found ignoring case).
  const KWideString folder = ExtractFilePath(stem);
  const KWideString name = ExtractFileName(wanted);
  const auto entries = platform::files::ListFolder(folder.IsEmpty() ? "." : folder.GetHost());
  if (!entries) return std::nullopt;
  for (const auto& entry : *entries) {
    if (entry.status.kind != platform::files::Kind::File) continue;
    const auto candidate = KWideString::FromHost(entry.name);
    // Returns the name as the folder spells it, since the wanted spelling may not open where case
    // matters.
    if (candidate.CompareNoCase(name) == 0) return folder + candidate;
  }
  return std::nullopt;
}

std::string ReadWholeFile(const KWideString& path, uint64_t maxBytes) {
  auto bytes = platform::files::ReadFile(path.GetHost(), maxBytes);
  if (!bytes) Decline();
  return std::move(*bytes);
}

Description ReadProbed() {
  Description d;
  d.layout.AddTrack(0, 0);
  // The zero size above is only a placeholder until the track is probed.
  d.layout.tracks.back().probe = true;
  return d;
}

}  // namespace DrvLib::ImageContainers
