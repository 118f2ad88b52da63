/*
 * Supplies, merges and validates UDF option records: the defaults fill a whole record, a caller's
 * record overlays just the fields its mask names, and the check rejects combinations the chosen
 * revision does not allow.
 */
#include "projects/support.h"

#include <cstring>

namespace Projects {

TUDFOptionsExData DefaultUDFOptions() {
  TUDFOptionsExData options;
  // Zeroing covers any padding too, which matters because UDFProject::SetUDFOptions compares whole
  // records with memcmp.
  std::memset(&options, 0, sizeof options);
  options.Size = kUDFOptionsExSize;
  options.Mask = kUDFMaskAll;
  options.Version = VX_UDF_102;
  options.PartitionType = VX_UDF_PHYSICAL;
  return options;
}

void CopyUDFOptions(const TUDFOptionsExData& from, uint32_t mask, TUDFOptionsExData& to) {
  if (mask & VX_UDF_MASK_VERSION) to.Version = from.Version;
  if (mask & VX_UDF_MASK_PARTITION_TYPE) to.PartitionType = from.PartitionType;
  if (mask & VX_UDF_MASK_WRITE_FILE_STREAMS) to.WriteFileStreams = from.WriteFileStreams;
  if (mask & VX_UDF_MASK_IS_AVCHD_DISC) to.IsAvchdDisc = from.IsAvchdDisc;
  if (mask & VX_UDF_MASK_IMPLEMENTATION_ID) {
    std::memcpy(to.ImplementationID, from.ImplementationID, sizeof to.ImplementationID);
  }
}

// With only VX_UDF_MASK_VERSION set in given.Mask, the other stored options survive. The result is
// marked complete, whatever mask came in.
TUDFOptionsExData MergeUDFOptions(const TUDFOptionsExData& stored, const TUDFOptionsExData& given) {
  TUDFOptionsExData merged = stored;
  CopyUDFOptions(given, given.Mask, merged);
  merged.Size = kUDFOptionsExSize;
  merged.Mask = kUDFMaskAll;
  return merged;
}

// The partition range is tested first, so a bad partition type is reported even when the version
// is unknown as well.
int32_t CheckUDFOptions(const TUDFOptionsExData& options) {
  if (options.PartitionType < VX_UDF_PHYSICAL || options.PartitionType > VX_UDF_SPARABLE) {
    return VX_INVALID_UDF_OPTION;
  }
  switch (options.Version) {
    case VX_UDF_102:
      // Neither other partition kinds nor named streams before 1.50.
      if (options.PartitionType != VX_UDF_PHYSICAL || options.WriteFileStreams != 0) {
        return VX_INVALID_UDF_OPTION;
      }
      return VX_OK;
    case VX_UDF_150:
      // Named streams came with 2.00.
      return options.WriteFileStreams != 0 ? VX_INVALID_UDF_OPTION : VX_OK;
    case VX_UDF_200:
    case VX_UDF_201:
    case VX_UDF_250:
    case VX_UDF_260:
      return VX_OK;
    default:
      return VX_INVALID_UDF_VERSION;
  }
}

}  // namespace Projects
