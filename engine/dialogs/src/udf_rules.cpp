/*
 * Translates between the engine's UDF options record and the page's controls. UdfQuery makes a
 * record asking for every field, ViewOf turns the filled record into indexes and enabled states,
 * and the change functions build records whose mask names just the fields to set.
 */
#include "dialogs/udf_rules.h"

#include <algorithm>

namespace dialogs {
namespace {

constexpr uint32_t kAllFields = 0xFFFFFFFFu;

// Fields start at zero, which VersionChange relies on to switch streams off by naming them in the
// mask alone.
TUDFOptionsExData Record(uint32_t mask) {
  TUDFOptionsExData record{};
  record.Size = sizeof(TUDFOptionsExData);
  record.Mask = mask;
  return record;
}

}  // namespace

TUDFOptionsExData UdfQuery() { return Record(kAllFields); }

UdfView ViewOf(const TUDFOptionsExData& options, int32_t projectType) {
  UdfView view;
  const auto version = std::find(kUdfVersions.begin(), kUdfVersions.end(), +options.Version);
  // An unknown version leaves the view's default index, as does a partition type out of range
  // below.
  if (version != kUdfVersions.end()) {
    view.versionIndex = static_cast<int>(version - kUdfVersions.begin());
  }
  if (options.PartitionType >= 0 && options.PartitionType < kUdfPartitionCount) {
    view.partitionIndex = options.PartitionType;
  }
  view.writeStreams = options.WriteFileStreams != 0;
  view.avchd = options.IsAvchdDisc != 0;
  // Anything but 1.02 leaves the partition selectable, even a version not in the list.
  view.partitionEnabled = options.Version != VX_UDF_102;
  view.writeStreamsEnabled = options.Version >= VX_UDF_200;
  view.avchdEnabled = projectType == VX_PROJECT_BLURAY;
  return view;
}

TUDFOptionsExData VersionChange(int versionIndex) {
  TUDFOptionsExData record = Record(VX_UDF_MASK_VERSION);
  // An index outside the table makes this throw; -1 becomes a huge size_t and throws too.
  record.Version = kUdfVersions.at(static_cast<size_t>(versionIndex));
  // 1.02 knows only a physical partition, and neither 1.02 nor 1.50 has streams.
  if (record.Version == VX_UDF_102) {
    record.Mask |= VX_UDF_MASK_PARTITION_TYPE | VX_UDF_MASK_WRITE_FILE_STREAMS;
    record.PartitionType = VX_UDF_PHYSICAL;
  } else if (record.Version == VX_UDF_150) {
    record.Mask |= VX_UDF_MASK_WRITE_FILE_STREAMS;
  }
  return record;
}

TUDFOptionsExData PartitionChange(int partitionIndex) {
  TUDFOptionsExData record = Record(VX_UDF_MASK_PARTITION_TYPE);
  record.PartitionType = partitionIndex;
  return record;
}

TUDFOptionsExData WriteStreamsChange(bool on) {
  TUDFOptionsExData record = Record(VX_UDF_MASK_WRITE_FILE_STREAMS);
  record.WriteFileStreams = on ? 1 : 0;
  return record;
}

TUDFOptionsExData AvchdChange(bool on) {
  TUDFOptionsExData record = Record(VX_UDF_MASK_IS_AVCHD_DISC);
  record.IsAvchdDisc = on ? 1 : 0;
  return record;
}

}  // namespace dialogs
