#pragma once
// What an ISO 9660 layout needs beyond the file tree: the volume information a project keeps
// for its caller (ISOInfoEx, exchanged as TISOInfoExData through the project's
// Projects::ISupportISOInfoEx) and the input of one build (ISOBuildOptions).
#include <array>
#include <cstdint>

#include "core/wide_string.h"
#include "vxdata.h"

namespace FileSys::ISOLib {

// The volume texts, the ISO level, the naming switches and the four volume dates.
class ISOInfoEx {
 public:
  // Every date the current local time; the level 1; the rest empty or off.
  ISOInfoEx();

  // Every text cut to its field and zero-filled; the lower-case switch always 0.
  void ExportTo(TISOInfoExData& record) const;
  // Texts other than "BS_NDEF", switches other than 255 and levels 1-4 are taken; the dates
  // always; the lower-case switch never.
  void ImportFrom(const TISOInfoExData& record);

  KWideString abstractFileIdentifier;
  KWideString applicationIdentifier;
  KWideString bibliographicFileIdentifier;
  KWideString copyrightFileIdentifier;
  KWideString dataPreparerIdentifier;
  KWideString publisherIdentifier;
  KWideString volumeSetIdentifier;
  KWideString systemIdentifier;
  bool addSuffix = false;  // ";1" after file identifiers
  int32_t isoLevel = VX_ISO_LEVEL_1;
  bool manyDirectories = false;
  // Never set: identifiers keep their case only at the Romeo level.
  bool lowerCaseNames = false;
  bool longISONames = false;
  bool longJolietNames = false;
  bool useCreationDate = false;
  TPackedDateTime creationDate{};
  bool useModificationDate = false;
  TPackedDateTime modificationDate{};
  bool useExpirationDate = false;
  TPackedDateTime expirationDate{};
  bool useEffectiveDate = false;
  TPackedDateTime effectiveDate{};
};

// Fixed times for the "." and ".." records and the root records of the descriptors: the
// modification pair counts when `enabled` is set (the project's file-time override record).
struct FixedDates {
  struct Date {
    bool use = false;
    TPackedDateTime date{};
  };
  Date creation;
  Date modification;
  Date access;
  bool enabled = false;
};

// The input of one ISO layout. Each caller fills a fresh one from its own settings.
struct ISOBuildOptions {
  ISOBuildOptions();

  KWideString volumeLabel = u"New";
  ISOInfoEx info;
  bool joliet = false;
  bool rockRidge = false;
  // A fixed System Use block at the start of the System Use area of every record, filled
  // from the node's ISOSystemUseAttrib (video CD: the CD-XA record).
  uint8_t systemUseLength = 0;
  bool bootable = false;
  // A host path (KWideString::FromHost form).
  KWideString bootImagePath;
  TBootInfoExData bootEntry;
  FixedDates fixedDates;
  std::array<uint8_t, 512> applicationUse{};
};

}  // namespace FileSys::ISOLib
