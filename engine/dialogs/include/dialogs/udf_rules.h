#pragma once
// The UDF page's rules: which revision, partition and switches the engine's options show, which
// controls apply to them, and the record each change sends (only the changed fields, and those
// the revision forces along).
#include <array>
#include <cstdint>

#include "vxdata.h"

namespace dialogs {

// The revisions in the version list's order.
inline constexpr std::array<int32_t, 6> kUdfVersions = {VX_UDF_102, VX_UDF_150, VX_UDF_200,
                                                        VX_UDF_201, VX_UDF_250, VX_UDF_260};
inline constexpr int kUdfPartitionCount = 3;  // physical, virtual, sparable

// A record of 41 bytes asking for every field.
TUDFOptionsExData UdfQuery();

struct UdfView {
  int versionIndex = -1;  // -1: a revision not in the list
  int partitionIndex = -1;
  bool writeStreams = false;
  bool avchd = false;
  bool partitionEnabled = false;
  bool writeStreamsEnabled = false;
  bool avchdEnabled = false;  // Blu-ray projects only
};

UdfView ViewOf(const TUDFOptionsExData& options, int32_t projectType);

// The records of the page's changes, of size 41 with only their mask bits set.
TUDFOptionsExData VersionChange(int versionIndex);
TUDFOptionsExData PartitionChange(int partitionIndex);
TUDFOptionsExData WriteStreamsChange(bool on);
TUDFOptionsExData AvchdChange(bool on);

}  // namespace dialogs
