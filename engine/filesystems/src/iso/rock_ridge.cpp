#include "filesystems/iso/rock_ridge.h"

#include <algorithm>
#include <cstring>

#include "core/exception.h"
#include "vxdata.h"

namespace FileSys::ISOLib {
namespace {

// SUSP 4.1: every entry begins with these four bytes.
struct EntryHeader {
  std::array<char, 2> signature;
  uint8_t length;
  uint8_t version;
};
static_assert(sizeof(EntryHeader) == 4);

// RRIP 4.1.1, with the file serial number of RRIP 1.12.
struct PXContent {
  Both32 mode;
  Both32 links;
  Both32 userId;
  Both32 groupId;
  Both32 serialNumber;
};
static_assert(sizeof(EntryHeader) + sizeof(PXContent) == 44);

// RRIP 4.1.6 with flags 7: creation, modification and access time in the 7-byte form.
struct TFContent {
  uint8_t flags;
  std::array<RecordingDate, 3> times;
};
static_assert(sizeof(EntryHeader) + sizeof(TFContent) == 26);

// SUSP 5.3: the bytes that mark the use of SUSP, and the bytes to skip in each System Use area.
struct SPContent {
  uint8_t check1;
  uint8_t check2;
  uint8_t skip;
};
static_assert(sizeof(EntryHeader) + sizeof(SPContent) == 7);

// SUSP 5.1.
struct CEContent {
  Both32 block;
  Both32 offset;
  Both32 length;
};
static_assert(sizeof(EntryHeader) + sizeof(CEContent) == kContinuationEntryLength);

// SUSP 5.5 with the texts RRIP 1.12 gives for its extension.
constexpr std::string_view kExtensionId = "IEEE_P1282";
constexpr std::string_view kExtensionDescriptor =
    "THE IEEE P1282 PROTOCOL PROVIDES SUPPORT FOR POSIX FILE SYSTEM SEMANTICS";
constexpr std::string_view kExtensionSource =
    "PLEASE CONTACT THE IEEE STANDARDS DEPARTMENT, PISCATAWAY, NJ, USA FOR THE P1282 "
    "SPECIFICATION.";
struct ERFixed {
  uint8_t idLength;
  uint8_t descriptorLength;
  uint8_t sourceLength;
  uint8_t version;
};
constexpr size_t kERLength = sizeof(EntryHeader) + sizeof(ERFixed) + kExtensionId.size() +
                             kExtensionDescriptor.size() + kExtensionSource.size();
static_assert(kERLength == 184);

// The modes are fixed: every file and folder can be read (and folders searched) by all.
constexpr uint32_t kFileMode = 0100555;
constexpr uint32_t kDirectoryMode = 040555;

template <typename T>
void Put(std::span<uint8_t> content, const T& value) {
  std::memcpy(content.data(), &value, sizeof value);
}

void AddPX(const RRNode& node, RREntryList& list) {
  PXContent px{};
  px.mode = node.directory ? kDirectoryMode : kFileMode;
  px.links = node.links;
  px.userId = 0;
  px.groupId = 0;
  px.serialNumber = 0;
  Put(list.Add('P', 'X', sizeof(EntryHeader) + sizeof px), px);
}

void AddTF(const RRNode& node, RREntryList& list) {
  TFContent tf{};
  tf.flags = 7;
  tf.times = node.times;
  Put(list.Add('T', 'F', sizeof(EntryHeader) + sizeof tf), tf);
}

// The fewest bytes a record may have beyond its fixed part to stay even.
size_t Even(size_t length) { return length + (length & 1); }

}  // namespace

void RREntryList::Clear() {
  bytes_.clear();
  ends_.clear();
}

std::span<uint8_t> RREntryList::Add(char first, char second, size_t length) {
  const size_t start = bytes_.size();
  bytes_.resize(start + length);
  const EntryHeader header{{first, second}, static_cast<uint8_t>(length), 1};
  std::memcpy(bytes_.data() + start, &header, sizeof header);
  ends_.push_back(bytes_.size());
  return std::span(bytes_).subspan(start + sizeof header);
}

void BuildItemList(const RRNode& node, std::u16string_view name, RREntryList& list) {
  list.Clear();
  if (!name.empty()) {
    // RRIP 4.1.4: flags, then the name. It comes first, so that it is the entry that stays
    // in the record when others move: some readers never follow a continuation entry.
    const auto content = list.Add('N', 'M', sizeof(EntryHeader) + 1 + name.size());
    content[0] = 0;
    std::transform(name.begin(), name.end(), content.begin() + 1, [](char16_t c) {
      return c > 0 && c < 0x80 ? static_cast<uint8_t>(c) : uint8_t{'_'};
    });
  }
  AddPX(node, list);
  AddTF(node, list);
}

void BuildDirectoryList(const RRNode& node, bool root, uint8_t skip, RREntryList& list) {
  list.Clear();
  if (root)
    Put(list.Add('S', 'P', sizeof(EntryHeader) + sizeof(SPContent)), SPContent{0xBE, 0xEF, skip});
  AddPX(node, list);
  AddTF(node, list);
  if (!root) return;
  const auto content = list.Add('E', 'R', kERLength);
  const ERFixed fixed{static_cast<uint8_t>(kExtensionId.size()),
                      static_cast<uint8_t>(kExtensionDescriptor.size()),
                      static_cast<uint8_t>(kExtensionSource.size()), 1};
  Put(content, fixed);
  auto out = content.begin() + sizeof fixed;
  for (const std::string_view text : {kExtensionId, kExtensionDescriptor, kExtensionSource}) {
    out = std::copy(text.begin(), text.end(), out);
  }
}

RRSplit SplitForRecord(const RREntryList& list, size_t fixedLength) {
  RRSplit split;
  const size_t total = list.GetTotalLength();
  if (Even(fixedLength + total) <= kMaxRecordLength) {
    split.keptEntries = list.GetCount();
    split.keptBytes = total;
    return split;
  }
  // Entries move from the end until what is left and the continuation entry fit.
  size_t kept = list.GetCount();
  while (kept > 0 &&
         Even(fixedLength + list.BytesOf(kept) + kContinuationEntryLength) > kMaxRecordLength) {
    --kept;
  }
  if (Even(fixedLength + list.BytesOf(kept) + kContinuationEntryLength) > kMaxRecordLength) {
    throw KException(VX_GENERAL_ERROR,
                     u"A directory record has no room for its Rock Ridge entries");
  }
  split.keptEntries = kept;
  split.keptBytes = list.BytesOf(kept);
  split.movedBytes = total - split.keptBytes;
  return split;
}

size_t RecordLength(size_t fixedLength, const RRSplit& split) {
  return Even(fixedLength + split.keptBytes +
              (split.movedBytes > 0 ? kContinuationEntryLength : 0));
}

uint64_t PlaceContinuation(uint64_t used, size_t bytes) {
  const uint64_t inSector = used % kLogicalBlockSize;
  if (inSector != 0 && inSector + bytes > kLogicalBlockSize) used += kLogicalBlockSize - inSector;
  return used;
}

size_t WriteSystemUse(const RREntryList& list, const RRSplit& split, std::span<uint8_t> out,
                      SectorWriter& continuation) {
  const auto bytes = list.Bytes();
  std::copy_n(bytes.begin(), split.keptBytes, out.begin());
  if (split.movedBytes == 0) return split.keptBytes;

  // The writer moves a block that does not fit to the start of its next sector.
  uint32_t sector = continuation.GetSector();
  size_t offset = continuation.GetPosition();
  if (offset + split.movedBytes > kLogicalBlockSize) {
    ++sector;
    offset = 0;
  }
  CEContent ce{};
  ce.block = sector;
  ce.offset = static_cast<uint32_t>(offset);
  ce.length = static_cast<uint32_t>(split.movedBytes);
  const EntryHeader header{{'C', 'E'}, static_cast<uint8_t>(kContinuationEntryLength), 1};
  uint8_t* entry = out.data() + split.keptBytes;
  std::memcpy(entry, &header, sizeof header);
  std::memcpy(entry + sizeof header, &ce, sizeof ce);
  continuation.Write(bytes.data() + split.keptBytes, split.movedBytes);
  return split.keptBytes + kContinuationEntryLength;
}

}  // namespace FileSys::ISOLib
