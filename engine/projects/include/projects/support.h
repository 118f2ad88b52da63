#pragma once
// The optional parts of a project that hold file-system options. The exports find them on the
// current project by a run-time type query; a project without one answers VX_NOT_FOR_BURNER.
// Each Set answers 0 or a result code; the file-system builders read the stored records when
// the project is laid out.
#include <cstdint>

#include "vxdata.h"

namespace Projects {

// The ISO 9660 volume texts, name rules and dates. Set applies the record's markers itself.
class ISupportISOInfoEx {
 public:
  virtual ~ISupportISOInfoEx() = default;
  virtual int32_t SetISOInfoEx(const TISOInfoExData& info) = 0;
  virtual int32_t GetISOInfoEx(TISOInfoExData& info) const = 0;
};

// The UDF options. The exports merge a caller's record into the stored one by its Mask and check
// it (CheckUDFOptions) before Set, which stores it whole; Get gives every field.
class ISupportUDFOptions {
 public:
  virtual ~ISupportUDFOptions() = default;
  virtual int32_t SetUDFOptions(const TUDFOptionsExData& options) = 0;
  virtual int32_t GetUDFOptions(TUDFOptionsExData& options) const = 0;
};

// The El Torito boot entry, stored as given.
class ISupportBootInfoEx {
 public:
  virtual ~ISupportBootInfoEx() = default;
  virtual int32_t SetBootInfoEx(const TBootInfoExData& info) = 0;
  virtual int32_t GetBootInfoEx(TBootInfoExData& info) const = 0;
};

// Compression and encryption of the data. Set applies the markers, clamps the level and takes
// the password (the export has refused an empty one); Get never hands the password out.
class ISupportCompressEncrypt {
 public:
  virtual ~ISupportCompressEncrypt() = default;
  virtual int32_t SetCompressEncrypt(const TCompressEncryptData& data) = 0;
  virtual int32_t GetCompressEncrypt(TCompressEncryptData& data) const = 0;
};

// The two DVD-Video switches; Set applies the markers.
class ISupportDVDVideoOptions {
 public:
  virtual ~ISupportDVDVideoOptions() = default;
  virtual int32_t SetDVDVideoOptions(const TDVDVideoOptionsData& options) = 0;
  virtual int32_t GetDVDVideoOptions(TDVDVideoOptionsData& options) const = 0;
};

// The record size the engine reads of a TUDFOptionsExData; a caller's Size must exceed 40.
inline constexpr uint32_t kUDFOptionsExSize = sizeof(TUDFOptionsExData);
inline constexpr uint32_t kUDFMaskAll = 0x1F;

// The defaults of a UDF-based project: revision 1.02, a physical partition, no streams, no
// AVCHD, the builder's own implementation identifier.
TUDFOptionsExData DefaultUDFOptions();
// `stored` with the fields that `given`'s Mask selects taken from `given`.
TUDFOptionsExData MergeUDFOptions(const TUDFOptionsExData& stored, const TUDFOptionsExData& given);
// Copies the fields that `mask` selects from `stored` into `out`; the others stay.
void CopyUDFOptions(const TUDFOptionsExData& stored, uint32_t mask, TUDFOptionsExData& out);
// 0 for a valid combination; VX_INVALID_UDF_OPTION for a partition kind that the revision cannot
// have (or none), or streams before 2.00; VX_INVALID_UDF_VERSION for an unknown revision.
int32_t CheckUDFOptions(const TUDFOptionsExData& options);

}  // namespace Projects
