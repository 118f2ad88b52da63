#pragma once
// ISOBuilder turns a file tree into the ISO 9660 structures of one session: the volume
// descriptors from sector 16 of the session, the path tables, the directory records (with
// Rock Ridge entries when asked), optionally a Joliet tree of its own, and an El Torito boot
// record, catalog and image. It decides every name, size and address of these structures and
// writes them into a sector map; the caller places the file data, gives every file its first
// sector before WriteToImage, and streams the files itself.
//
// One builder serves one layout: construct (names and measures the whole tree), ask the
// sizes, set the start sectors, write once, destroy. A session that starts at S is laid out
// by the ISO projects as
//
//   S+16                 volume descriptors (GetVolumeDescriptorCount: 2 to 4)
//   P = S+16+n           path tables (GetPathTableSectors)
//   D = P+p              directories, then the boot catalog and image (GetDirectorySectors)
//   D+d                  file data
//
// and SetVolumeSpace(0, S + session size). Other callers may place the parts elsewhere.
//
// Names are given in the order the tree keeps its children, so a child listed earlier keeps a
// contested name; the records of a directory and the path tables are then in ECMA-119 order
// of the written identifiers (9.3, 6.9.1). Every time is written in the zone of the machine
// with its offset from Greenwich.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fs_object.h"
#include "filesystems/iso/iso_info.h"
#include "filesystems/sector_map.h"

namespace FileSys::ISOLib {

// What the builder leaves on a node. Fields marked "directories" mean nothing on a file.
struct ISOJolAttribs : IAttribute {
  int32_t depth = -1;  // the root 0
  // directories: the number in the path table, the root 1.
  int32_t number = -1;
  // directories: the first sector, counted from the start of the ISO or the Joliet area.
  uint32_t start = 0;
  // directories: the sectors of the directory's own records.
  uint32_t sectors = 0;
};

struct ISOAttributes final : ISOJolAttribs {
  static constexpr AttributeKey kKey{"ISOAttributes"};
  std::unique_ptr<IAttribute> Clone() const override {
    return std::make_unique<ISOAttributes>(*this);
  }
  // The identifier as written: d-characters (a-z too at the Romeo level), ";1" after files
  // when the suffix is asked for.
  std::string identifier;
};

// A file has one only when its Joliet name is not its own name.
struct JolietAttributes final : ISOJolAttribs {
  static constexpr AttributeKey kKey{"JolietAttributes"};
  std::unique_ptr<IAttribute> Clone() const override {
    return std::make_unique<JolietAttributes>(*this);
  }
  KWideString identifier;
};

// The fixed System Use block of a node's records (the video CD builders' CD-XA record). The
// options' systemUseLength says how many bytes every record has; a shorter block is padded
// with zeros, a node without one gets zeros.
struct ISOSystemUseAttrib final : IAttribute {
  static constexpr AttributeKey kKey{"ISOSystemUseAttributes"};
  explicit ISOSystemUseAttrib(std::vector<uint8_t> bytes) : block(std::move(bytes)) {}
  std::unique_ptr<IAttribute> Clone() const override {
    return std::make_unique<ISOSystemUseAttrib>(*this);
  }
  std::vector<uint8_t> block;
};

// The node's attribute, made empty when it has none.
ISOAttributes& GetISOAttributes(FSObject& node);
JolietAttributes& GetJolietAttributes(FSObject& node);

// The name a layout gave the node on the disc; the node's own name when it was never laid out.
KWideString GetISOName(const FSObject& node);
KWideString GetJolietName(const FSObject& node);
// The Rock Ridge name a layout gave the node, else its own name.
KWideString GetRockRidgeName(const FSObject& node);

class ISOBuilder {
 public:
  // Names and measures the tree (borrowed; it must not change while the builder lives).
  // KException 171 for a directory too deep, 172 for a file too large for the level,
  // VX_INVALID_SOURCE_PATH when a boot image is asked for and is no file that opens, 146 when a
  // directory numbered above 65535 has subdirectories (a path table names a parent in 16
  // bits), VX_BAD_PARAMETER for an ISO level other than 1-4.
  ISOBuilder(Directory& root, const ISOBuildOptions& options);
  ~ISOBuilder();
  ISOBuilder(const ISOBuilder&) = delete;
  ISOBuilder& operator=(const ISOBuilder&) = delete;

  // The primary descriptor, the boot record, the Joliet descriptor and the terminator:
  // 2, 3 or 4 sectors.
  uint32_t GetVolumeDescriptorCount() const;
  // The type L and M tables of ISO 9660 and, with Joliet, of Joliet.
  uint32_t GetPathTableSectors() const;
  // The ISO directories with their continuation areas, the Joliet directories, and the boot
  // catalog with the boot image.
  uint32_t GetDirectorySectors() const;

  // ISO type L at P, type M after it, then the Joliet pair.
  void SetPathTableStart(uint32_t sector);
  // The ISO area at D, the Joliet area after it, then the boot catalog.
  void SetDirectoryStart(uint32_t sector);
  // The volume space size of the descriptors is `size`: it counts from sector 0 of the disc.
  void SetVolumeSpace(uint32_t start, uint32_t size);

  // Writes every sector of the structures into the map: descriptors from the map's start +
  // 16. Each file node must have its first sector by now.
  void WriteToImage(IImage& image);

 private:
  struct Layout;
  std::unique_ptr<Layout> layout_;
};

}  // namespace FileSys::ISOLib
