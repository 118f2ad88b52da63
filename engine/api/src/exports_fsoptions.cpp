// File-system options of the current project: ISO 9660 volume, UDF, El Torito boot entry,
// compression and encryption, DVD-Video. Each record lives behind an optional part of the
// project; a project without it answers VX_NOT_FOR_BURNER.
#include <cstring>

#include "api/frame.h"
#include "projects/support.h"

namespace {

using NewSDK::Pravik;

// The part `Part` of the current project, under the engine lock: no engine or no project
// VX_NOT_ALLOWED, no such part VX_NOT_FOR_BURNER.
template <typename Part, typename F>
VxResult WithPart(F&& body) {
  return api::Locked([&](Pravik& e) {
    auto* part = dynamic_cast<Part*>(&e.CurrentProject());
    if (!part) return VxResult{VX_NOT_FOR_BURNER};
    return body(*part);
  });
}

// A record whose pointer is checked first, then the part.
template <typename Part, typename Record, typename F>
VxResult WithPart(Record* record, F&& body) {
  return api::Unlocked([&](Pravik&) {
    Record& data = api::Required(record);
    return WithPart<Part>([&](Part& part) { return body(part, data); });
  });
}

constexpr uint32_t kUDFOptionsFields = VX_UDF_MASK_VERSION | VX_UDF_MASK_PARTITION_TYPE |
                                       VX_UDF_MASK_WRITE_FILE_STREAMS | VX_UDF_MASK_IS_AVCHD_DISC;

// The caller's record must say it holds at least what the engine reads.
void CheckSize(const TUDFOptionsExData& options) {
  if (options.Size < Projects::kUDFOptionsExSize) throw KException(VX_BAD_PARAMETER);
}

int32_t SetUDF(Projects::ISupportUDFOptions& part, const TUDFOptionsExData& given) {
  TUDFOptionsExData stored = Projects::DefaultUDFOptions();
  if (const int32_t result = part.GetUDFOptions(stored)) return result;
  const TUDFOptionsExData merged = Projects::MergeUDFOptions(stored, given);
  if (const int32_t result = Projects::CheckUDFOptions(merged)) return result;
  return part.SetUDFOptions(merged);
}

int32_t GetUDF(const Projects::ISupportUDFOptions& part, TUDFOptionsExData& out) {
  TUDFOptionsExData stored = Projects::DefaultUDFOptions();
  if (const int32_t result = part.GetUDFOptions(stored)) return result;
  Projects::CopyUDFOptions(stored, out.Mask, out);
  return VX_OK;
}

TUDFOptionsExData ExOf(const TUDFOptionsData& options) {
  TUDFOptionsExData ex;
  std::memset(&ex, 0, sizeof ex);
  ex.Size = Projects::kUDFOptionsExSize;
  ex.Mask = kUDFOptionsFields;
  ex.Version = options.Version;
  ex.PartitionType = options.PartitionType;
  ex.WriteFileStreams = options.WriteFileStreams;
  ex.IsAvchdDisc = options.IsAvchdDisc;
  return ex;
}

}  // namespace

VX_API VxResult SetISOInfoEx(const TISOInfoExData* info) {
  return WithPart<Projects::ISupportISOInfoEx>(
      info, [](auto& part, const TISOInfoExData& data) { return part.SetISOInfoEx(data); });
}

VX_API VxResult GetISOInfoEx(TISOInfoExData* info) {
  return WithPart<Projects::ISupportISOInfoEx>(
      info, [](auto& part, TISOInfoExData& data) { return part.GetISOInfoEx(data); });
}

VX_API VxResult SetUDFOptions(const TUDFOptionsData* options) {
  return WithPart<Projects::ISupportUDFOptions>(
      options, [](auto& part, const TUDFOptionsData& data) { return SetUDF(part, ExOf(data)); });
}

VX_API VxResult GetUDFOptions(TUDFOptionsData* options) {
  return WithPart<Projects::ISupportUDFOptions>(options, [](auto& part, TUDFOptionsData& data) {
    TUDFOptionsExData ex = ExOf(data);
    if (const int32_t result = GetUDF(part, ex)) return result;
    data.Version = ex.Version;
    data.PartitionType = ex.PartitionType;
    data.WriteFileStreams = ex.WriteFileStreams;
    data.IsAvchdDisc = ex.IsAvchdDisc;
    return VxResult{VX_OK};
  });
}

VX_API VxResult SetUDFOptionsEx(const TUDFOptionsExData* options) {
  return api::Unlocked([&](Pravik&) {
    const TUDFOptionsExData& data = api::Required(options);
    CheckSize(data);
    return WithPart<Projects::ISupportUDFOptions>([&](auto& part) { return SetUDF(part, data); });
  });
}

VX_API VxResult GetUDFOptionsEx(TUDFOptionsExData* options) {
  return api::Unlocked([&](Pravik&) {
    TUDFOptionsExData& data = api::Required(options);
    CheckSize(data);
    return WithPart<Projects::ISupportUDFOptions>([&](auto& part) { return GetUDF(part, data); });
  });
}

VX_API VxResult SetBootInfoEx(const TBootInfoExData* info) {
  return api::Unlocked([&](Pravik&) {
    const TBootInfoExData& data = api::Required(info);
    // Checked before anything else, also without a project.
    if (data.Emulation < 0 || data.LoadSegment < 0 || data.PlatformID < 0 ||
        data.SectorCount <= 0) {
      return VxResult{VX_BAD_PARAMETER};
    }
    return WithPart<Projects::ISupportBootInfoEx>(
        [&](auto& part) { return part.SetBootInfoEx(data); });
  });
}

VX_API VxResult GetBootInfoEx(TBootInfoExData* info) {
  return WithPart<Projects::ISupportBootInfoEx>(
      info, [](auto& part, TBootInfoExData& data) { return part.GetBootInfoEx(data); });
}

VX_API VxResult SetCompressEncrypt(const TCompressEncryptData* data) {
  return api::Unlocked([&](Pravik&) {
    const TCompressEncryptData& record = api::Required(data);
    return api::Idle([&](Pravik& e) {
      Projects::IProject& project = e.CurrentProject();
      const bool encrypt = record.Encryption != 0 && record.Encryption != 255;
      if (encrypt && (!record.Password || record.Password[0] == '\0')) {
        return VxResult{VX_EMPTY_PASSWORD};
      }
      auto* part = dynamic_cast<Projects::ISupportCompressEncrypt*>(&project);
      if (!part) return VxResult{VX_NOT_FOR_BURNER};
      return part->SetCompressEncrypt(record);
    });
  });
}

VX_API VxResult GetCompressEncrypt(TCompressEncryptData* data) {
  return WithPart<Projects::ISupportCompressEncrypt>(
      data, [](auto& part, TCompressEncryptData& record) {
        const int32_t result = part.GetCompressEncrypt(record);
        // The password is never handed out.
        record.Password = nullptr;
        return result;
      });
}

VX_API VxResult SetDVDVideoOptions(const TDVDVideoOptionsData* options) {
  return WithPart<Projects::ISupportDVDVideoOptions>(
      options,
      [](auto& part, const TDVDVideoOptionsData& data) { return part.SetDVDVideoOptions(data); });
}

VX_API VxResult GetDVDVideoOptions(TDVDVideoOptionsData* options) {
  return WithPart<Projects::ISupportDVDVideoOptions>(
      options,
      [](auto& part, TDVDVideoOptionsData& data) { return part.GetDVDVideoOptions(data); });
}
