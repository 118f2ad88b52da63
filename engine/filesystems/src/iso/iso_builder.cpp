/*
 * Lays out and writes the directory structures of an ISO 9660 volume, with an optional Joliet
 * tree, Rock Ridge entries and El Torito boot catalog. Constructing the builder names, numbers and
 * measures the whole tree, so the sector counts are known before any address is. The caller reads
 * those counts, sets the path table start, the directory start and the volume size, and then calls
 * WriteToImage. Directory positions are kept relative to their area and become absolute when
 * written. Measuring and writing split records by the same functions, and the writer checks that
 * both came to the same size.
 */
#include "filesystems/iso/iso_builder.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "core/builtin_texts.h"
#include "core/disc_names.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/format.h"
#include "core/local_files.h"
#include "core/unique_name_generator.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/extent_list.h"
#include "filesystems/iso/iso9660.h"
#include "filesystems/iso/name_rules.h"
#include "filesystems/iso/rock_ridge.h"
#include "iso_dates.h"
#include "platform/clock.h"

namespace FileSys::ISOLib {
namespace {

// Stands for "a file" in Record::directory. Zero would not do, since that is the root's index.
constexpr uint32_t kNoDirectory = UINT32_MAX;
// ECMA-119 9.4.6: a path table names the parent directory in 16 bits.
constexpr size_t kMaxParentNumber = 0xFFFF;
// The leave-unchanged marker of the option records is never written to a disc.
constexpr std::u16string_view kLeaveText = u"BS_NDEF";
// "." and "..": a 1-byte identifier, no pad.
constexpr size_t kDotRecordLength = sizeof(DirectoryRecord) + 1;

// Rounds up: 0 bytes take no sector, 2048 take one and 2049 take two.
uint32_t SectorsFor(uint64_t bytes) {
  return static_cast<uint32_t>((bytes + kLogicalBlockSize - 1) / kLogicalBlockSize);
}

// ECMA-119 9.1.12: a pad byte after an identifier of even length.
size_t PaddedIdentifier(size_t length) { return length + (length % 2 == 0 ? 1 : 0); }

// The marker becomes an empty text, so its field is filled as if nothing had been given.
KWideString WithoutMarker(const KWideString& text) {
  return text.str() == kLeaveText ? KWideString() : text;
}

// Byte counts of records placed one after the other, none straddling a sector.
class RecordCounter {
 public:
  // The bytes skipped at the end of a sector count as used. With 2000 bytes used, a record of 60
  // does not fit in the 48 left, so it starts at 2048 and used_ becomes 2108, which is two
  // sectors.
  void Add(size_t bytes) { used_ = PlaceContinuation(used_, bytes) + bytes; }
  uint32_t Sectors() const { return SectorsFor(used_); }

 private:
  uint64_t used_ = 0;
};

// A file of an earlier session whose parts lie apart on the disc: its parts, which its records
// must name as they are (ECMA-119 6.5.1), or null.
const ExtentList* RecordedParts(const FSObject& node) {
  const File* file = node.AsFile();
  if (!file || !file->HasNoSourcePath()) return nullptr;
  const auto* parts =
      dynamic_cast<const FileExtentsAttr*>(file->GetAttribute(FileExtentsAttr::kKey));
  // An attribute without extents counts as none. ExtentCount then goes by the file's size, and the
  // file still gets a record.
  return parts && !parts->extents.IsEmpty() ? &parts->extents : nullptr;
}

// A file above 2^31 - 1 bytes has one record per extent of kMaxExtentBytes; one of an earlier
// session whose parts lie apart, one record per part.
uint64_t ExtentCount(const FSObject& node) {
  // WriteDirectory writes as many records as this says and MeasureDirectory reserves room for as
  // many, so both must ask here. An empty file has one record, like a directory.
  if (!node.IsFile()) return 1;
  if (const ExtentList* parts = RecordedParts(node)) return parts->Extents().size();
  const auto size = static_cast<uint64_t>(node.GetSize());
  if (size <= kMaxSingleExtentBytes) return 1;
  // Rounds up: two and a half full pieces make three records, the last of them short.
  return (size + kMaxExtentBytes - 1) / kMaxExtentBytes;
}

// ECMA-119 9.3 order, each identifier split once. Names often come in that order already
// (the tree keeps its children by name), and then nothing moves.
template <typename Record, typename IdentifierOf>
void SortByIdentifier(std::vector<Record>& records, IdentifierOf identifierOf) {
  using Key = decltype(MakeIdentifierKey(identifierOf(records.front())));
  // The alias above only names a type and front() is not evaluated there, so an empty vector is
  // fine.
  std::vector<Key> keys;
  keys.reserve(records.size());
  for (const Record& record : records) keys.push_back(MakeIdentifierKey(identifierOf(record)));
  const auto before = [&keys](uint32_t a, uint32_t b) {
    return CompareIdentifierKeys(keys[a], keys[b]) < 0;
  };
  // Indices are sorted instead of records, so that keys[i] keeps belonging to records[i] while the
  // comparison runs.
  std::vector<uint32_t> order(records.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  if (std::is_sorted(order.begin(), order.end(), before)) return;
  std::sort(order.begin(), order.end(), before);
  std::vector<Record> sorted;
  sorted.reserve(records.size());
  for (const uint32_t i : order) sorted.push_back(records[i]);
  records = std::move(sorted);
}

void AsciiIdentifier(std::u16string_view name, std::string& out) {
  // One character gives one byte, so the length limits already applied to the name still hold.
  // Characters outside 1 to 0x7F stay the underscore they start as.
  out.assign(name.size(), '_');
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] > 0 && name[i] < 0x80) out[i] = static_cast<char>(name[i]);
  }
}

// The longest identifier whose record keeps `reserve` bytes free for Rock Ridge.
int64_t MaxISOIdentifier(size_t systemUse, size_t reserve) {
  const int64_t room = static_cast<int64_t>(kMaxRecordLength) -
                       static_cast<int64_t>(sizeof(DirectoryRecord) + systemUse + reserve);
  // The result is odd, because an identifier of even length costs a pad byte as well. With room
  // for 221 bytes it is 221; with room for 220 it is 219, since 220 and its pad would need 221.
  return room % 2 == 1 ? room : room - 1;
}

// A Joliet text field: UCS-2 big-endian, filled up with UCS-2 blanks; the odd last byte of a
// field of odd length stays zero.
void PutBothEndianText(std::span<uint8_t> field, std::u16string_view text) {
  std::fill(field.begin(), field.end(), uint8_t{0});
  // The fill above already set the high byte of each blank, so the loop writes just the low byte,
  // starting where the copied text ends.
  for (size_t i = CopyUCS2BigEndian(text, field); i + 1 < field.size(); i += 2) {
    field[i + 1] = uint8_t{' '};
  }
}

void PutUpperText(std::span<uint8_t> field, const KWideString& text) {
  CopyPaddedAnsi(WithoutMarker(text).ToUpper(), field);
}

template <typename T>
SectorPtr SectorOf(const T& structure) {
  // With the sizes equal, the copy covers the whole sector and nothing has to be filled up behind
  // it.
  static_assert(sizeof(T) == kLogicalBlockSize);
  SectorPtr sector = NewSector();
  std::memcpy(sector->data(), &structure, sizeof structure);
  return sector;
}

void FinishWriter(SectorWriter& writer) {
  if (writer.GetPosition() > 0) writer.Flush(false);
}

}  // namespace

namespace {

// The node's attribute of that kind; a fresh one when it has none (or one of another kind).
template <typename T>
T& AttributeOf(FSObject& node) {
  if (auto* found = dynamic_cast<T*>(node.GetAttribute(T::kKey))) return *found;
  // An attribute of another kind under the same key has to go first, to free the key for the new
  // one.
  node.RemoveAttribute(T::kKey);
  auto made = std::make_unique<T>();
  // Taken before the pointer moves into the node, which owns the attribute from then on. Layout
  // keeps pointers to these attributes, so they must not be removed from the node while the
  // builder is in use.
  T& attribute = *made;
  node.AddAttribute(T::kKey, std::move(made));
  return attribute;
}

}  // namespace

ISOAttributes& GetISOAttributes(FSObject& node) { return AttributeOf<ISOAttributes>(node); }
JolietAttributes& GetJolietAttributes(FSObject& node) {
  return AttributeOf<JolietAttributes>(node);
}

// A node without ISO attributes has not been through naming and shows its own name. An identifier
// that exists is returned as it is: with its ";1" if one was added, and empty for the root.
KWideString GetISOName(const FSObject& node) {
  const auto* iso = dynamic_cast<const ISOAttributes*>(node.GetAttribute(ISOAttributes::kKey));
  if (!iso) return node.GetName();
  return KWideString::FromAnsi(iso->identifier);
}

// NameChildren drops the attribute from a file whose Joliet name equals its own, so a missing one
// means the node's name. The root has the attribute with an empty identifier and gives its own
// name too.
KWideString GetJolietName(const FSObject& node) {
  const auto* joliet =
      dynamic_cast<const JolietAttributes*>(node.GetAttribute(JolietAttributes::kKey));
  return joliet && !joliet->identifier.IsEmpty() ? joliet->identifier : node.GetName();
}

// NameChildren adds the attribute just where the Rock Ridge name had to differ, so without one the
// node's own name is the right answer.
KWideString GetRockRidgeName(const FSObject& node) {
  const auto* rr = dynamic_cast<const RRAttribs*>(node.GetAttribute(RRAttribs::kKey));
  return rr ? rr->name : node.GetName();
}

// Holds all that the builder works out. The constructor fills the directories, their order and the
// sizes; the builder's setters fill in the addresses; the Write methods read both. It keeps plain
// pointers and text views into the tree, so the tree must outlive it, and its nodes, names and
// attributes must stay as they are until the image is written.
struct ISOBuilder::Layout {
  // One child of a directory in one of the trees: one record, or one per extent.
  struct Record {
    FSObject* node;
    ISOAttributes* iso;
    // ISO tree: the Rock Ridge name. Joliet tree: the identifier.
    std::u16string_view name;
    uint32_t directory;  // the child's index in `dirs`, or kNoDirectory
  };
  struct Dir {
    Directory* node = nullptr;
    // An index into `dirs`. The root keeps 0 and so is its own parent, which is what its ".."
    // record and its path table entry need.
    uint32_t parent = 0;
    int32_t depth = 0;
    // This attribute and the Joliet one belong to the node. They carry the identifier, the path
    // table number, the sector count and the start, which is relative to the start of the tree's
    // area.
    ISOAttributes* iso = nullptr;
    JolietAttributes* joliet = nullptr;
    // The sectors of the Rock Ridge continuation area after the ISO records.
    uint32_t continuationSectors = 0;
    std::vector<Record> records;  // ECMA-119 9.3 order
    // Sorted apart from the ISO records, since the two trees may name the same child differently.
    // Empty without Joliet.
    std::vector<Record> jolietRecords;
    // Indices into `dirs`. Number sorts a copy, so that Place still finds the tree's order here.
    std::vector<uint32_t> subdirectories;  // the tree's order
  };

  Layout(Directory& root, const ISOBuildOptions& opts);

  void OpenBootImage();
  void NameTree(Directory& root);
  void NameChildren(uint32_t index);
  void Number(bool joliet);
  void Measure();
  void MeasureDirectory(Dir& dir, bool joliet);
  void Place(bool joliet);

  // Rock Ridge entries of a node, with or without their dates (sizes need none).
  RRNode NodeFacts(const FSObject& node, uint32_t directory, bool dated);
  // This and the next two build their result in the shared `list`, so a returned list holds only
  // until the next call of one of the three.
  const RREntryList& ItemList(const Record& record, bool dated);
  const RREntryList& DotList(uint32_t index, bool dated);
  const RREntryList& DotDotList(uint32_t index, bool dated);
  // A record up to and with its fixed System Use block.
  size_t FixedLength(const Record& record, bool joliet) const;
  // Asking for Joliet is valid only when the option is on; otherwise the pointer is null.
  const ISOJolAttribs& Own(const Dir& dir, bool joliet) const {
    return joliet ? static_cast<const ISOJolAttribs&>(*dir.joliet) : *dir.iso;
  }

  RecordingDate DotDate();
  void WriteDescriptors(IImage& image);
  VolumeDescriptor Descriptor(bool joliet);
  void WritePathTables(IImage& image, bool joliet);
  void WriteDirectory(IImage& image, uint32_t index, bool joliet);
  size_t PutSystemUse(uint8_t* out, const FSObject& node) const;
  void WriteBootCatalog(IImage& image);

  // The areas follow one another: ISO directories, Joliet directories, boot catalog, boot image.
  // With directoryStart 30, 5 ISO and 4 Joliet sectors, Joliet starts at 35, the catalog is at 39
  // and the image begins at 40.
  uint32_t JolietAreaStart() const { return directoryStart + isoDirectorySectors; }
  uint32_t BootCatalogSector() const {
    return directoryStart + isoDirectorySectors + jolietDirectorySectors;
  }
  // One sector for the catalog, then the image itself.
  uint32_t BootSectors() const { return bootFile ? 1 + SectorsFor(bootBytes) : 0; }

  ISOBuildOptions options;
  std::unique_ptr<IISOLevelChecker> checker;
  bool keepCase = false;
  NamingRule isoFileRule{};
  NamingRule isoDirectoryRule{};
  NamingRule jolietRule{};

  std::vector<Dir> dirs;  // dirs[0] is the root
  std::vector<uint32_t> isoPathOrder;
  std::vector<uint32_t> jolietPathOrder;
  uint64_t isoPathTableBytes = 0;
  uint64_t jolietPathTableBytes = 0;
  uint32_t isoDirectorySectors = 0;
  uint32_t jolietDirectorySectors = 0;

  // Also serves as the flag for a bootable disc: after construction it is set exactly when
  // options.bootable is, since an image that cannot be opened throws.
  std::optional<KFile> bootFile;
  // The size at the time of opening. The space for the image is reserved from it.
  uint64_t bootBytes = 0;

  uint32_t volumeSpace = 0;
  uint32_t isoTypeL = 0;
  uint32_t isoTypeM = 0;
  uint32_t jolietTypeL = 0;
  uint32_t jolietTypeM = 0;
  uint32_t directoryStart = 0;

  // Read once, so that all dates that default to the present show the same moment.
  int64_t now = 0;
  DateConverter dates;
  RREntryList list;
};

ISOBuilder::Layout::Layout(Directory& root, const ISOBuildOptions& opts)
    : options(opts), now(platform::UnixTimeNow()) {
  checker = CreateISOLevelChecker(options.info.isoLevel, options.info.longISONames);
  if (!checker) throw KException(VX_BAD_PARAMETER, u"ISO level not supported");
  keepCase = checker->KeepsCase() || options.info.lowerCaseNames;

  // A record must keep room for a continuation entry when Rock Ridge entries overflow it.
  const size_t reserve = options.rockRidge ? kContinuationEntryLength : 0;
  // Each record carries the System Use block, so its length comes off the room for the name in
  // both trees.
  const int64_t maxDirectory = MaxISOIdentifier(options.systemUseLength, reserve);
  // The two bytes are for ";1", which NameChildren adds after the name has been cut to the rule. A
  // limit of 221 gives names of up to 219, and the suffix brings them back to 221.
  const int64_t maxFile = maxDirectory - (options.info.addSuffix ? 2 : 0);
  isoFileRule = CapRule(checker->GetFileRule(), maxFile);
  isoDirectoryRule = CapRule(checker->GetDirectoryRule(), maxDirectory);
  // A Joliet record: the fixed part, the UCS-2 identifier and its pad byte.
  const int64_t maxJoliet =
      (static_cast<int64_t>(kMaxRecordLength) - static_cast<int64_t>(sizeof(DirectoryRecord) + 1) -
       options.systemUseLength) /
      2;
  // No room is reserved for a continuation entry here, because Rock Ridge entries go into the ISO
  // tree only.
  jolietRule = CapRule(JolietNamingRule(options.info.longJolietNames), maxJoliet);

  // Opened before the tree is named, so a bad image path fails before any attribute of the tree
  // has changed. Number and Measure both read identifiers and therefore come after NameTree.
  OpenBootImage();
  NameTree(root);
  Number(false);
  if (options.joliet) Number(true);
  Measure();
}

void ISOBuilder::Layout::OpenBootImage() {
  if (!options.bootable) return;
  const KWideString path = WithoutMarker(options.bootImagePath);
  // A disc asked to boot must boot: a missing image is an error, not a plain disc. Only a file
  // is an image: a folder has no bytes to read, and opening a pipe waits for a writer.
  const auto status = StatFile(path);
  KFile file;
  if (!status || status->kind != platform::files::Kind::File ||
      !file.Open(path, KFile::Mode::Read)) {
    throw KException(VX_INVALID_SOURCE_PATH, u"The boot image cannot be opened: " + path);
  }
  bootBytes = file.GetSize();
  bootFile.emplace(std::move(file));
}

void ISOBuilder::Layout::NameTree(Directory& root) {
  // The root has no parent to name it, so it is set up by hand: number 1 and an empty identifier,
  // in place of which the writers put a single zero byte.
  Dir top;
  top.node = &root;
  top.iso = &GetISOAttributes(root);
  top.iso->depth = 0;
  top.iso->number = 1;
  top.iso->identifier.clear();
  if (options.joliet) {
    top.joliet = &GetJolietAttributes(root);
    top.joliet->depth = 0;
    top.joliet->number = 1;
    top.joliet->identifier.Empty();
  }
  if (options.rockRidge) root.RemoveAttribute(RRAttribs::kKey);
  dirs.push_back(std::move(top));

  // Depth first with a stack of our own: a tree may nest deeper than a thread's stack.
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    const uint32_t index = pending.back();
    pending.pop_back();
    NameChildren(index);
    // Looked up after NameChildren, which adds to `dirs` and may move its elements.
    const auto& subs = dirs[index].subdirectories;
    // Pushed in reverse, so that the first subdirectory is the next one popped. With A holding A1,
    // and B beside A, the naming order is A, A1, B, while `dirs` holds A, B, A1, as siblings are
    // added together.
    pending.insert(pending.end(), subs.rbegin(), subs.rend());
  }
}

void ISOBuilder::Layout::NameChildren(uint32_t index) {
  // The generators live for one directory, so names are made unique among siblings and may repeat
  // elsewhere in the tree.
  UniqueNameGenerator isoNames(isoFileRule, isoDirectoryRule);
  UniqueNameGenerator jolietNames(jolietRule, jolietRule);
  UniqueNameGenerator rockRidgeNames(kRockRidgeNamingRule, kRockRidgeNamingRule);
  Directory& directory = *dirs[index].node;
  const int32_t depth = dirs[index].depth + 1;
  const auto children = directory.Children();
  isoNames.Reserve(children.size());
  if (options.joliet) jolietNames.Reserve(children.size());
  if (options.rockRidge) rockRidgeNames.Reserve(children.size());

  // Collected in locals and moved into the Dir at the end, because adding subdirectories to `dirs`
  // below can move the Dir itself.
  std::vector<Record> records;
  std::vector<Record> jolietRecords;
  std::vector<uint32_t> subdirectories;
  records.reserve(children.size());
  if (options.joliet) jolietRecords.reserve(children.size());

  for (const auto& owned : children) {
    FSObject& child = *owned;
    const KWideString& name = child.GetName();
    const bool isFile = child.IsFile();
    if (isFile && !checker->IsFileSizeAllowed(static_cast<uint64_t>(child.GetSize()))) {
      throw KException(VX_FILE_TOO_BIG, child.GetPath());
    }
    uint32_t childIndex = kNoDirectory;
    if (!isFile) {
      // The root has depth 0, so its children are checked with depth 1.
      if (!checker->IsDepthAllowed(depth, options.info.manyDirectories)) {
        throw KException(VX_NESTING_TOO_DEEP, child.GetPath());
      }
      childIndex = static_cast<uint32_t>(dirs.size());
      Dir sub;
      sub.node = child.AsDirectory();
      sub.parent = index;
      sub.depth = depth;
      // The new Dir has no attributes yet. Its iso and joliet pointers are set further down, once
      // the names are made, and must both be in place before this directory is measured or
      // numbered.
      dirs.push_back(std::move(sub));
      subdirectories.push_back(childIndex);
    }

    ISOAttributes& iso = GetISOAttributes(child);
    iso.depth = depth;
    KWideString converted = BuildISOName(name, keepCase);
    KWideString identifier;
    if (isFile) {
      identifier = isoNames.MakeFileName(converted);
      // Added after the name was made unique, so two files cannot end up differing by the suffix
      // alone.
      if (options.info.addSuffix) identifier += u";1";
    } else {
      // ECMA-119 7.6: a directory identifier has no separator, so "v1.1" is "V1_1" and
      // ".git" is "_GIT" rather than a cut that could be empty or repeat a sibling's.
      std::replace(converted.str().begin(), converted.str().end(), u'.', u'_');
      identifier = isoNames.MakeDirectoryName(converted);
    }
    AsciiIdentifier(identifier, iso.identifier);

    std::u16string_view jolietName = name;
    if (options.joliet) {
      // Serves directories as well as files, since this generator was given the same rule for
      // both.
      KWideString unique = jolietNames.MakeFileName(BuildJolietName(name));
      // A directory needs the attribute even when its name is unchanged, because its number, start
      // and sector count are kept there. A file needs it just for a changed name.
      if (!isFile || unique != name) {
        JolietAttributes& joliet = GetJolietAttributes(child);
        joliet.depth = depth;
        joliet.identifier = std::move(unique);
        // The view has to point at the attribute's text; `unique` has been moved from and ends
        // with this block.
        jolietName = joliet.identifier;
        if (!isFile) dirs[childIndex].joliet = &joliet;
      } else {
        // An attribute left on the node would make GetJolietName return a name that this layout
        // does not use.
        child.RemoveAttribute(JolietAttributes::kKey);
      }
      jolietRecords.push_back({&child, &iso, jolietName, childIndex});
    }

    std::u16string_view rockRidgeName = name;
    if (options.rockRidge) {
      KWideString unique = rockRidgeNames.MakeFileName(BuildRockRidgeName(name));
      // Removed in any case, so that an attribute already on the node cannot outlast a name that
      // needs no change.
      child.RemoveAttribute(RRAttribs::kKey);
      if (unique != name) {
        auto attribute = std::make_unique<RRAttribs>(std::move(unique));
        // The attribute is on the heap, so the view stays good when its pointer moves into the
        // node on the next line.
        rockRidgeName = attribute->name;
        child.AddAttribute(RRAttribs::kKey, std::move(attribute));
      }
    }
    if (!isFile) dirs[childIndex].iso = &iso;
    records.push_back({&child, &iso, rockRidgeName, childIndex});
  }

  SortByIdentifier(records, [](const Record& r) { return std::string_view(r.iso->identifier); });
  SortByIdentifier(jolietRecords, [](const Record& r) { return r.name; });
  // Looked up again only now, when `dirs` has stopped growing for this directory.
  Dir& dir = dirs[index];
  dir.records = std::move(records);
  dir.jolietRecords = std::move(jolietRecords);
  dir.subdirectories = std::move(subdirectories);
}

// ECMA-119 6.9.1: by level, within a level by the parent's number, then by identifier. The
// numbers follow that order from 1 for the root.
void ISOBuilder::Layout::Number(bool joliet) {
  auto& order = joliet ? jolietPathOrder : isoPathOrder;
  order.assign(1, 0);
  std::vector<uint32_t> subs;
  // The order is its own queue: subdirectories are appended while the loop walks it, which gives
  // the levels one after the other. A root with A and B, and C inside A, becomes root, A, B, C
  // with the numbers 1 to 4.
  for (size_t k = 0; k < order.size(); ++k) {
    const Dir& parent = dirs[order[k]];
    if (parent.subdirectories.empty()) continue;
    // The parent's number is k + 1, and it alone is limited. A directory numbered above 65535 is
    // accepted as long as it has no subdirectories, since nothing then has to name it as a parent.
    if (k + 1 > kMaxParentNumber) {
      throw KException(VX_TOO_MANY_DIRECTORIES,
                       core::Format(*core::FindBuiltinText(VX_TOO_MANY_DIRECTORIES),
                                    static_cast<int64_t>(kMaxParentNumber)));
    }
    subs = parent.subdirectories;
    if (joliet) {
      std::sort(subs.begin(), subs.end(), [this](uint32_t a, uint32_t b) {
        return ComparePaddedIdentifiers(dirs[a].joliet->identifier, dirs[b].joliet->identifier) < 0;
      });
    } else {
      std::sort(subs.begin(), subs.end(), [this](uint32_t a, uint32_t b) {
        return ComparePaddedIdentifiers(dirs[a].iso->identifier, dirs[b].iso->identifier) < 0;
      });
    }
    for (const uint32_t sub : subs) {
      order.push_back(sub);
      // The size after the append is the position counted from 1.
      const auto number = static_cast<int32_t>(order.size());
      if (joliet) {
        dirs[sub].joliet->number = number;
      } else {
        dirs[sub].iso->number = number;
      }
    }
  }
}

void ISOBuilder::Layout::Measure() {
  // ECMA-119 9.4: 8 bytes and the identifier, padded to even; the root's identifier is 1 byte.
  isoPathTableBytes = 10;
  jolietPathTableBytes = 10;
  for (size_t i = 1; i < dirs.size(); ++i) {
    const size_t length = dirs[i].iso->identifier.size();
    // "ABC" takes 8 + 3 + 1 = 12 bytes here. In Joliet it takes 8 + 6 = 14 and needs no pad,
    // because two bytes per character come out even.
    isoPathTableBytes += 8 + length + length % 2;
    if (options.joliet) jolietPathTableBytes += 8 + 2 * dirs[i].joliet->identifier.size();
  }
  for (Dir& dir : dirs) {
    MeasureDirectory(dir, false);
    if (options.joliet) MeasureDirectory(dir, true);
  }
  // Place adds up sector counts, so it has to wait until all directories have been measured.
  Place(false);
  if (options.joliet) Place(true);
}

RRNode ISOBuilder::Layout::NodeFacts(const FSObject& node, uint32_t directory, bool dated) {
  RRNode facts;
  facts.directory = !node.IsFile();
  // `directory` is used for a directory node only; for a file it may be kNoDirectory.
  if (facts.directory) {
    // Unix counts a directory's entry in its parent, its own "." and the ".." of each
    // subdirectory, so three subdirectories give 5 links.
    facts.links = 2 + static_cast<uint32_t>(dirs[directory].subdirectories.size());
  }
  if (dated) {
    const FileTimes& times = node.GetTimes();
    facts.times = {dates.Recording(times.creation), dates.Recording(times.modification),
                   dates.Recording(times.access)};
  }
  return facts;
}

const RREntryList& ISOBuilder::Layout::ItemList(const Record& record, bool dated) {
  BuildItemList(NodeFacts(*record.node, record.directory, dated), record.name, list);
  return list;
}

const RREntryList& ISOBuilder::Layout::DotList(uint32_t index, bool dated) {
  // The root is marked out because SUSP puts its SP entry in the root's "." record, where it tells
  // a reader how many System Use bytes to skip.
  BuildDirectoryList(NodeFacts(*dirs[index].node, index, dated), index == 0,
                     options.systemUseLength, list);
  return list;
}

// ".." describes the parent: its PX and TF (the root's own for the root).
const RREntryList& ISOBuilder::Layout::DotDotList(uint32_t index, bool dated) {
  const uint32_t parent = dirs[index].parent;
  // The name is left empty, since ".." has none of its own to record.
  BuildItemList(NodeFacts(*dirs[parent].node, parent, dated), {}, list);
  return list;
}

size_t ISOBuilder::Layout::FixedLength(const Record& record, bool joliet) const {
  // Joliet identifiers are UCS-2, so always of even length and followed by the pad.
  const size_t identifier = joliet ? 2 * record.name.size() : record.iso->identifier.size();
  // With no System Use block, a 7-byte identifier gives 33 + 7 = 40 bytes, and one of 8 gives 33 +
  // 9 = 42.
  return sizeof(DirectoryRecord) + PaddedIdentifier(identifier) + options.systemUseLength;
}

// The same rules as the writer: records never straddle a sector, and with Rock Ridge (ISO
// tree only) each record's moved entries form a block of the continuation area.
void ISOBuilder::Layout::MeasureDirectory(Dir& dir, bool joliet) {
  // Works out the index from the address, so `dir` must be an element of `dirs` and not a copy.
  const auto index = static_cast<uint32_t>(&dir - dirs.data());
  const bool rr = options.rockRidge && !joliet;
  RecordCounter records;
  RecordCounter continuation;
  // Counts one record `times` over. A file in several extents repeats its entries in each record,
  // so the entries moved to the continuation area are counted again for each one.
  const auto count = [&](size_t fixed, const RREntryList* entries, uint64_t times) {
    RRSplit split;
    if (entries) split = SplitForRecord(*entries, fixed);
    const size_t length = RecordLength(fixed, split);
    for (uint64_t k = 0; k < times; ++k) {
      records.Add(length);
      if (split.movedBytes > 0) continuation.Add(split.movedBytes);
    }
  };
  const size_t dotLength = kDotRecordLength + options.systemUseLength;
  count(dotLength, rr ? &DotList(index, false) : nullptr, 1);
  count(dotLength, rr ? &DotDotList(index, false) : nullptr, 1);
  for (const Record& record : joliet ? dir.jolietRecords : dir.records) {
    count(FixedLength(record, joliet), rr ? &ItemList(record, false) : nullptr,
          ExtentCount(*record.node));
  }
  if (joliet) {
    // The continuation area is not part of this count or of the other tree's, because a
    // directory's data length covers its records alone.
    dir.joliet->sectors = records.Sectors();
  } else {
    dir.iso->sectors = records.Sectors();
    dir.continuationSectors = continuation.Sectors();
  }
}

// Each directory's run: its records (and continuation area), then its subdirectories' runs in
// the tree's order, depth first.
void ISOBuilder::Layout::Place(bool joliet) {
  // Counts from 0 at the start of the tree's area and in 64 bits, so that the checks see an
  // overflow before the value is cut to 32. If the root takes 1 sector and 1 of continuation, and
  // its subdirectories A and B take 2 and 1, they start at 0, 2 and 4, and the area has 5 sectors.
  uint64_t cursor = 0;
  std::vector<uint32_t> pending{0};
  while (!pending.empty()) {
    const Dir& dir = dirs[pending.back()];
    pending.pop_back();
    if (cursor > UINT32_MAX) throw KException(VX_TOO_MUCH_DATA);
    if (joliet) {
      dir.joliet->start = static_cast<uint32_t>(cursor);
      cursor += dir.joliet->sectors;
    } else {
      dir.iso->start = static_cast<uint32_t>(cursor);
      cursor += uint64_t{dir.iso->sectors} + dir.continuationSectors;
    }
    pending.insert(pending.end(), dir.subdirectories.rbegin(), dir.subdirectories.rend());
  }
  if (cursor > UINT32_MAX) throw KException(VX_TOO_MUCH_DATA);
  (joliet ? jolietDirectorySectors : isoDirectorySectors) = static_cast<uint32_t>(cursor);
}

// ---- Writing ------------------------------------------------------------------------------

RecordingDate ISOBuilder::Layout::DotDate() {
  const FixedDates& fixed = options.fixedDates;
  if (fixed.enabled && fixed.modification.use) {
    // A fixed date that cannot be converted gives an all-zero date, which ECMA-119 reads as not
    // specified, and not the present time.
    if (const auto moment = PackedDateToMoment(fixed.modification.date)) {
      return dates.Recording(*moment);
    }
    return RecordingDate{};
  }
  return dates.Recording(now);
}

// Reads the volume size, the path table positions and the directory start, so the builder's
// setters must have been called before.
VolumeDescriptor ISOBuilder::Layout::Descriptor(bool joliet) {
  VolumeDescriptor vd{};
  vd.type = joliet ? kSupplementaryDescriptor : kPrimaryDescriptor;
  std::copy(std::begin(kStandardIdentifier), std::end(kStandardIdentifier),
            vd.standardIdentifier.begin());
  vd.version = 1;
  const ISOInfoEx& info = options.info;
  const KWideString label = WithoutMarker(options.volumeLabel);
  if (joliet) {
    // Joliet keeps the texts as they are, as many UCS-2 characters as the fields hold.
    PutBothEndianText(vd.systemIdentifier, WithoutMarker(info.systemIdentifier));
    PutBothEndianText(vd.volumeIdentifier, label);
    std::copy(kJolietEscapeSequence.begin(), kJolietEscapeSequence.end(),
              vd.escapeSequences.begin());
    PutBothEndianText(vd.volumeSetIdentifier, WithoutMarker(info.volumeSetIdentifier));
    PutBothEndianText(vd.publisherIdentifier, WithoutMarker(info.publisherIdentifier));
    PutBothEndianText(vd.dataPreparerIdentifier, WithoutMarker(info.dataPreparerIdentifier));
    PutBothEndianText(vd.applicationIdentifier, WithoutMarker(info.applicationIdentifier));
    PutBothEndianText(vd.copyrightFileIdentifier, WithoutMarker(info.copyrightFileIdentifier));
    PutBothEndianText(vd.abstractFileIdentifier, WithoutMarker(info.abstractFileIdentifier));
    PutBothEndianText(vd.bibliographicFileIdentifier,
                      WithoutMarker(info.bibliographicFileIdentifier));
  } else {
    PutUpperText(vd.systemIdentifier, info.systemIdentifier);
    // The label is converted like a file name, and without keeping its case even where file names
    // keep theirs.
    CopyPaddedAnsi(BuildISOName(label, false), vd.volumeIdentifier);
    PutUpperText(vd.volumeSetIdentifier, info.volumeSetIdentifier);
    PutUpperText(vd.publisherIdentifier, info.publisherIdentifier);
    PutUpperText(vd.dataPreparerIdentifier, info.dataPreparerIdentifier);
    PutUpperText(vd.applicationIdentifier, info.applicationIdentifier);
    PutUpperText(vd.copyrightFileIdentifier, info.copyrightFileIdentifier);
    PutUpperText(vd.abstractFileIdentifier, info.abstractFileIdentifier);
    PutUpperText(vd.bibliographicFileIdentifier, info.bibliographicFileIdentifier);
  }
  vd.volumeSpaceSize = volumeSpace;
  vd.volumeSetSize = 1;
  vd.volumeSequenceNumber = 1;
  vd.logicalBlockSize = static_cast<uint16_t>(kLogicalBlockSize);
  vd.pathTableSize = static_cast<uint32_t>(joliet ? jolietPathTableBytes : isoPathTableBytes);
  vd.typeLPathTable = joliet ? jolietTypeL : isoTypeL;
  vd.typeMPathTable = joliet ? jolietTypeM : isoTypeM;

  const Dir& root = dirs[0];
  DirectoryRecord record{};
  record.length = static_cast<uint8_t>(kDotRecordLength);
  // Extent and length must agree with the root's own "." record, which WriteDirectory works out
  // from the same values.
  record.extent = (joliet ? JolietAreaStart() : directoryStart) + Own(root, joliet).start;
  record.dataLength = Own(root, joliet).sectors * kLogicalBlockSize;
  record.recordingDate = DotDate();
  record.flags = kRecordDirectory;
  record.volumeSequenceNumber = 1;
  record.identifierLength = 1;
  // The descriptor was zeroed, so the identifier byte behind the copied part is already the 0 that
  // stands for the directory itself.
  std::memcpy(vd.rootDirectoryRecord.data(), &record, sizeof record);

  // A date that was asked for but cannot be converted becomes unspecified and does not fall back
  // to the present. `nowOtherwise` matters only when no date was asked for.
  const auto volumeDate = [this](bool use, const TPackedDateTime& date, bool nowOtherwise) {
    if (use) {
      const auto moment = PackedDateToMoment(date);
      return moment ? dates.Volume(*moment) : DateConverter::UnspecifiedVolume();
    }
    return nowOtherwise ? dates.Volume(now) : DateConverter::UnspecifiedVolume();
  };
  vd.creationDate = volumeDate(info.useCreationDate, info.creationDate, true);
  vd.modificationDate = volumeDate(info.useModificationDate, info.modificationDate, true);
  vd.expirationDate = volumeDate(info.useExpirationDate, info.expirationDate, false);
  vd.effectiveDate = volumeDate(info.useEffectiveDate, info.effectiveDate, false);
  vd.fileStructureVersion = 1;
  vd.applicationUse = options.applicationUse;
  return vd;
}

void ISOBuilder::Layout::WriteDescriptors(IImage& image) {
  // Counted from the image's own start, which need not be sector 0. From 0, with boot and Joliet,
  // the primary descriptor is at 16, the boot record at 17, Joliet at 18 and the terminator at 19.
  // The boot record comes second because El Torito expects it there, and the number written must
  // match GetVolumeDescriptorCount.
  uint32_t sector = image.GetStart() + kSystemAreaSectors;
  image.Write(sector++, SectorOf(Descriptor(false)));
  if (bootFile) {
    BootRecordDescriptor boot{};
    boot.type = kBootRecordDescriptor;
    std::copy(std::begin(kStandardIdentifier), std::end(kStandardIdentifier),
              boot.standardIdentifier.begin());
    boot.version = 1;
    // Leaves out the terminating zero of the text; the rest of the field is zero already.
    std::copy_n(kElToritoIdentifier, sizeof kElToritoIdentifier - 1,
                boot.bootSystemIdentifier.begin());
    boot.catalogSector = BootCatalogSector();
    image.Write(sector++, SectorOf(boot));
  }
  if (options.joliet) image.Write(sector++, SectorOf(Descriptor(true)));
  VolumeDescriptor terminator{};
  terminator.type = kTerminatorDescriptor;
  std::copy(std::begin(kStandardIdentifier), std::end(kStandardIdentifier),
            terminator.standardIdentifier.begin());
  terminator.version = 1;
  image.Write(sector, SectorOf(terminator));
}

void ISOBuilder::Layout::WritePathTables(IImage& image, bool joliet) {
  SectorWriter typeL(image, joliet ? jolietTypeL : isoTypeL, false);
  SectorWriter typeM(image, joliet ? jolietTypeM : isoTypeM, false);
  const uint32_t areaStart = joliet ? JolietAreaStart() : directoryStart;
  uint8_t bytes[8 + 256];
  // The path order and not the order of `dirs`: a parent is named by its number, which is its
  // place in this table.
  for (const uint32_t index : joliet ? jolietPathOrder : isoPathOrder) {
    const Dir& dir = dirs[index];
    const ISOJolAttribs& own = Own(dir, joliet);
    const ISOJolAttribs& parent = Own(dirs[dir.parent], joliet);
    size_t length = 1;
    uint8_t* identifier = bytes + sizeof(PathTableRecordL);
    // The root keeps this single zero byte as its identifier.
    identifier[0] = 0;
    if (index != 0 && joliet) {
      length = CopyUCS2BigEndian(dir.joliet->identifier, std::span(identifier, 2 * 128));
    } else if (index != 0) {
      length = dir.iso->identifier.size();
      std::memcpy(identifier, dir.iso->identifier.data(), length);
    }
    const size_t total = sizeof(PathTableRecordL) + length + length % 2;
    // Written for both cases but sent only after an odd length, where `total` counts it as the
    // pad.
    identifier[length] = 0;
    const uint32_t extent = areaStart + own.start;
    // Fits into 16 bits, because Number throws before it gives subdirectories to a parent numbered
    // above 65535.
    const auto parentNumber = static_cast<uint16_t>(parent.number);

    const PathTableRecordL little{static_cast<uint8_t>(length), 0, extent, parentNumber};
    std::memcpy(bytes, &little, sizeof little);
    typeL.Write(bytes, total);
    const PathTableRecordM big{static_cast<uint8_t>(length), 0, extent, parentNumber};
    // Just the fixed part is replaced, in the other byte order; the identifier behind it serves
    // both tables.
    std::memcpy(bytes, &big, sizeof big);
    typeM.Write(bytes, total);
  }
  FinishWriter(typeL);
  FinishWriter(typeM);
}

size_t ISOBuilder::Layout::PutSystemUse(uint8_t* out, const FSObject& node) const {
  const size_t length = options.systemUseLength;
  // Fills the full length even for a node without a block, and a longer block is cut. The space a
  // record needs thus does not depend on the node, which is what lets FixedLength add a constant.
  std::memset(out, 0, length);
  const auto* block =
      dynamic_cast<const ISOSystemUseAttrib*>(node.GetAttribute(ISOSystemUseAttrib::kKey));
  if (block) std::memcpy(out, block->block.data(), std::min(length, block->block.size()));
  return length;
}

void ISOBuilder::Layout::WriteDirectory(IImage& image, uint32_t index, bool joliet) {
  const Dir& dir = dirs[index];
  const Dir& parent = dirs[dir.parent];
  const bool rr = options.rockRidge && !joliet;
  const uint32_t area = joliet ? JolietAreaStart() : directoryStart;
  const uint32_t first = area + Own(dir, joliet).start;
  SectorWriter writer(image, first, true);
  std::optional<SectorWriter> continuation;
  if (!joliet && dir.continuationSectors > 0) {
    // Directly behind the ISO records, where Place left room for it.
    continuation.emplace(image, first + dir.iso->sectors, true);
  }
  // Repeats the count that MeasureDirectory made, for the check at the end.
  RecordCounter written;
  uint8_t bytes[kMaxRecordLength + 2];

  // One record: its fixed part is in `bytes` up to `fixed`; the entries follow.
  const auto emit = [&](size_t fixed, const RREntryList* entries) {
    size_t length = fixed;
    if (entries) {
      const RRSplit split = SplitForRecord(*entries, fixed);
      length = RecordLength(fixed, split);
      // The buffer still holds bytes of the record before, which must not show up among the
      // entries.
      std::memset(bytes + fixed, 0, length - fixed);
      if (split.movedBytes > 0 && !continuation) {
        throw KException(VX_GENERAL_ERROR, u"Rock Ridge entries differ from their measure");
      }
      WriteSystemUse(*entries, split, std::span(bytes + fixed, length - fixed), *continuation);
    }
    // Set last, because the length is known only after the entries have been split. The callers
    // leave the field at zero.
    bytes[0] = static_cast<uint8_t>(length);
    writer.Write(bytes, length);
    written.Add(length);
  };
  const auto dotRecord = [&](const Dir& of, uint8_t identifier) {
    DirectoryRecord record{};
    record.extent = area + Own(of, joliet).start;
    record.dataLength = Own(of, joliet).sectors * kLogicalBlockSize;
    record.recordingDate = DotDate();
    record.flags = kRecordDirectory;
    record.volumeSequenceNumber = 1;
    record.identifierLength = 1;
    std::memcpy(bytes, &record, sizeof record);
    bytes[sizeof record] = identifier;
    return kDotRecordLength + PutSystemUse(bytes + kDotRecordLength, *of.node);
  };
  emit(dotRecord(dir, 0), rr ? &DotList(index, true) : nullptr);
  // For the root `parent` is the root itself, so its ".." points back to it.
  emit(dotRecord(parent, 1), rr ? &DotDotList(index, true) : nullptr);

  for (const Record& child : joliet ? dir.jolietRecords : dir.records) {
    DirectoryRecord record{};
    record.volumeSequenceNumber = 1;
    record.recordingDate = dates.Recording(child.node->GetTimes().modification);
    const int32_t attributes = child.node->GetAttributes();
    uint8_t flags = 0;
    if (attributes & 0x02) flags |= kRecordHidden;
    if (attributes & 0x40) flags |= kRecordAssociated;
    uint8_t* identifier = bytes + sizeof record;
    size_t identifierBytes = 0;
    if (joliet) {
      identifierBytes = CopyUCS2BigEndian(child.name, std::span(identifier, 2 * child.name.size()));
    } else {
      identifierBytes = child.iso->identifier.size();
      std::memcpy(identifier, child.iso->identifier.data(), identifierBytes);
    }
    // The pad after an even length. After an odd length the byte lies beyond the identifier, and
    // whatever follows in the record overwrites it.
    identifier[identifierBytes] = 0;
    record.identifierLength = static_cast<uint8_t>(identifierBytes);
    const size_t systemUseAt = sizeof record + PaddedIdentifier(identifierBytes);

    uint64_t remaining = 0;
    uint32_t extent = 0;
    uint64_t extents = 1;
    const ExtentList* parts = nullptr;
    if (child.directory != kNoDirectory) {
      const Dir& sub = dirs[child.directory];
      flags |= kRecordDirectory;
      extent = area + Own(sub, joliet).start;
      // A directory's length is given in whole sectors, including the unused bytes at their ends.
      // It passes through the loop below as a single extent.
      remaining = uint64_t{Own(sub, joliet).sectors} * kLogicalBlockSize;
    } else {
      // File addresses must have been assigned to the nodes before the image is written; they are
      // not known to the constructor.
      extent = static_cast<uint32_t>(child.node->AsFile()->GetAddress());
      remaining = static_cast<uint64_t>(child.node->GetSize());
      extents = ExtentCount(*child.node);
      parts = RecordedParts(*child.node);
    }
    // Built once for all extents of the child. Nothing in the loop rebuilds the shared list.
    const RREntryList* entries = rr ? &ItemList(child, true) : nullptr;
    for (uint64_t k = 0; k < extents; ++k) {
      const bool last = k + 1 == extents;
      // All records but the last say that another one of the same file follows.
      record.flags = flags | (last ? 0 : kRecordMultiExtent);
      if (parts) {
        const Extent& part = parts->Extents()[k];
        record.extent = part.start;
        record.dataLength = part.Bytes();
      } else {
        // The pieces lie one behind the other. A file of two and a half pieces at sector E has
        // records at E, E + n and E + 2n, with n the sectors of a full piece; two give the full
        // length and the last gives what remains.
        record.extent = static_cast<uint32_t>(extent + k * (kMaxExtentBytes / kLogicalBlockSize));
        record.dataLength = static_cast<uint32_t>(last ? remaining : kMaxExtentBytes);
        remaining -= last ? 0 : kMaxExtentBytes;
      }
      std::memcpy(bytes, &record, sizeof record);
      emit(systemUseAt + PutSystemUse(bytes + systemUseAt, *child.node), entries);
    }
  }
  FinishWriter(writer);
  if (continuation) FinishWriter(*continuation);
  // The records that point here were written with the measured size, so a difference would leave
  // entries outside the stated length. It can arise when nodes change between construction and
  // writing.
  if (written.Sectors() != Own(dir, joliet).sectors) {
    throw KException(VX_GENERAL_ERROR, u"Directory records differ from their measure");
  }
}

void ISOBuilder::Layout::WriteBootCatalog(IImage& image) {
  const TBootInfoExData& entry = options.bootEntry;
  const uint32_t catalog = BootCatalogSector();
  SectorPtr sector = NewSector();

  BootValidationEntry validation{};
  validation.headerId = 1;
  validation.platformId = static_cast<uint8_t>(entry.PlatformID);
  // The field need not end in a zero: without one, the whole array is taken.
  const std::u16string_view developer(
      entry.DeveloperID,
      std::find(std::begin(entry.DeveloperID), std::end(entry.DeveloperID), u'\0') -
          std::begin(entry.DeveloperID));
  if (developer != kLeaveText) {
    const std::string id = KWideString(developer).GetAnsi();
    std::copy_n(id.begin(), std::min(id.size(), validation.idString.size()),
                validation.idString.begin());
  }
  validation.key55 = 0x55;
  validation.keyAA = 0xAA;
  uint8_t raw[sizeof validation];
  std::memcpy(raw, &validation, sizeof validation);
  // All 16-bit words of the entry, checksum included, must add up to 0 in 16 bits, so the sum is
  // taken last, with the checksum still zero. With platform 0 and an empty id the words 0x0001 and
  // 0xAA55 give 0xAA56, and the checksum is 0x55AA.
  uint16_t sum = 0;
  for (size_t i = 0; i < sizeof raw; i += 2)
    sum = static_cast<uint16_t>(sum + raw[i] + (raw[i + 1] << 8));
  validation.checksum = static_cast<uint16_t>(0x10000 - sum);
  std::memcpy(sector->data(), &validation, sizeof validation);

  BootInitialEntry initial{};
  initial.bootIndicator = entry.BootIndicator == 1 ? kBootable : 0;
  initial.mediaType = static_cast<uint8_t>(entry.Emulation);
  initial.loadSegment = static_cast<uint16_t>(entry.LoadSegment);
  initial.systemType = 0;
  // The entry counts in 16 bits: a larger count loads as much as it can say.
  // (Read by value: the record is packed, and clamp would bind its field to a reference.)
  const int32_t sectorCount = entry.SectorCount;
  initial.sectorCount = static_cast<uint16_t>(std::clamp<int32_t>(sectorCount, 0, 0xFFFF));
  // The image follows the catalog directly, where BootSectors has reserved the space.
  initial.loadRba = catalog + 1;
  std::memcpy(sector->data() + sizeof validation, &initial, sizeof initial);
  image.Write(catalog, std::move(sector));

  KFile& file = *bootFile;
  // The file has been open since construction, and rewinding lets the image be written more than
  // once.
  if (!file.Rewind()) throw KException(VX_GENERAL_ERROR, u"The boot image cannot be read");
  // Goes by the size at opening, so a file that has grown since is cut off at the reserved
  // sectors.
  const uint32_t sectors = SectorsFor(bootBytes);
  for (uint32_t i = 0; i < sectors; ++i) {
    SectorPtr data = NewSector();
    size_t filled = 0;
    // A read may return less than was asked for, so it is repeated until the sector is full or the
    // file ends.
    while (filled < data->size()) {
      const auto got = file.Read(std::span(*data).subspan(filled));
      if (!got) throw KException(VX_GENERAL_ERROR, u"The boot image cannot be read");
      if (*got == 0) break;  // shorter than it was: the rest stays zero
      filled += *got;
    }
    image.Write(catalog + 1 + i, std::move(data));
  }
}

// ---- ISOBuilder ---------------------------------------------------------------------------

ISOBuilder::ISOBuilder(Directory& root, const ISOBuildOptions& options)
    : layout_(std::make_unique<Layout>(root, options)) {}

// Defined here, where Layout is complete, because the unique_ptr needs its full type to delete it.
ISOBuilder::~ISOBuilder() = default;

uint32_t ISOBuilder::GetVolumeDescriptorCount() const {
  // The two are the primary descriptor and the terminator.
  return 2 + (layout_->bootFile ? 1 : 0) + (layout_->options.joliet ? 1 : 0);
}

uint32_t ISOBuilder::GetPathTableSectors() const {
  // Twice, for the little-endian and the big-endian table. Each starts on a sector of its own, so
  // the rounding comes before the doubling.
  uint32_t sectors = 2 * SectorsFor(layout_->isoPathTableBytes);
  if (layout_->options.joliet) sectors += 2 * SectorsFor(layout_->jolietPathTableBytes);
  return sectors;
}

uint32_t ISOBuilder::GetDirectorySectors() const {
  // Includes the boot catalog and boot image, which lie behind the directories, so the caller must
  // reserve this many sectors from the directory start on.
  return layout_->isoDirectorySectors + layout_->jolietDirectorySectors + layout_->BootSectors();
}

void ISOBuilder::SetPathTableStart(uint32_t sector) {
  Layout& l = *layout_;
  // The order is ISO little-endian, ISO big-endian, then the Joliet pair. From sector 20, with 1
  // sector per ISO table and 2 per Joliet table, they start at 20, 21, 22 and 24. Without Joliet
  // the last two are set but not read.
  const uint32_t iso = SectorsFor(l.isoPathTableBytes);
  l.isoTypeL = sector;
  l.isoTypeM = sector + iso;
  l.jolietTypeL = sector + 2 * iso;
  l.jolietTypeM = l.jolietTypeL + SectorsFor(l.jolietPathTableBytes);
}

void ISOBuilder::SetDirectoryStart(uint32_t sector) { layout_->directoryStart = sector; }

// The first argument is ignored; the descriptors hold just the size.
void ISOBuilder::SetVolumeSpace(uint32_t, uint32_t size) { layout_->volumeSpace = size; }

// The three setters must have been called and the file addresses assigned, since all records are
// built from them. Directories go out in the order of `dirs`, which differs from their order on
// the disc once they nest, so the image has to accept sectors that do not come in ascending order.
void ISOBuilder::WriteToImage(IImage& image) {
  Layout& l = *layout_;
  l.WriteDescriptors(image);
  l.WritePathTables(image, false);
  if (l.options.joliet) l.WritePathTables(image, true);
  for (uint32_t i = 0; i < l.dirs.size(); ++i) l.WriteDirectory(image, i, false);
  if (l.options.joliet) {
    for (uint32_t i = 0; i < l.dirs.size(); ++i) l.WriteDirectory(image, i, true);
  }
  if (l.bootFile) l.WriteBootCatalog(image);
}

}  // namespace FileSys::ISOLib
