#pragma once
// An engine of plain functions for the pages: the settings they read and what they sent. One
// fake at a time (the table's members are plain function pointers); a test resets it first.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vxdialogs_table.h"

namespace fake {

struct Engine {
  // What the engine answers.
  PravikProjectOptions options{};
  VxResult getOptionsResult = VX_OK;
  std::vector<TSpeedEntry> speeds;  // fastest first
  VxResult speedsResult = VX_OK;
  int32_t speedsCountedExtra = 0;  // speeds that appear between counting and reading
  int32_t burnSpeed = 0;
  VxResult getBurnSpeedResult = VX_OK;
  TCompressEncryptData compress{};
  VxResult getCompressResult = VX_OK;
  VxResult setCompressResult = VX_OK;
  TUDFOptionsExData udf{};
  VxResult getUdfResult = VX_OK;
  int32_t projectType = VX_PROJECT_DATA;

  // What the engine was sent.
  std::vector<int32_t> burnSpeedsSet;
  int compressSends = 0;
  TCompressEncryptData compressSent{};
  std::string passwordSent;
  bool passwordWasNull = false;
  std::vector<TUDFOptionsExData> udfSent;
};

inline Engine& State() {
  static Engine engine;
  return engine;
}

inline Engine& Reset() { return State() = Engine{}; }

// Texts are "T<id>", through the GetText buffer protocol.
inline VxResult GetText(int32_t id, vx_char* buffer, int32_t* length) {
  const std::string text = "T" + std::to_string(id);
  const int32_t capacity = *length;
  *length = static_cast<int32_t>(text.size());
  if (!buffer || capacity <= *length) return VX_BUFFER_TOO_SMALL;
  for (size_t i = 0; i <= text.size(); ++i) buffer[i] = static_cast<vx_char>(text.c_str()[i]);
  return VX_OK;
}

inline VxResult GetOptions(PravikProjectOptions* options) {
  if (State().getOptionsResult != VX_OK) return State().getOptionsResult;
  *options = State().options;
  return VX_OK;
}

inline VxResult GetProjectType(int32_t* type) {
  *type = State().projectType;
  return VX_OK;
}

// As the engine: the count in is the capacity, also when the entries are only counted.
inline VxResult GetPossibleBurnSpeeds(int32_t, TSpeedEntry* entries, int32_t* count) {
  Engine& e = State();
  if (e.speedsResult != VX_OK) return e.speedsResult;
  const int32_t capacity = *count;
  const int32_t all = static_cast<int32_t>(e.speeds.size());
  *count = std::min(capacity, all);
  if (!entries) {
    // The list the next call reads grows by the extra speeds.
    for (int32_t i = 0; i < e.speedsCountedExtra; ++i) e.speeds.push_back({1.0f, 176, {}});
  }
  for (int32_t i = 0; entries && i < *count; ++i) entries[i] = e.speeds[static_cast<size_t>(i)];
  return all > capacity ? VX_BUFFER_TOO_SMALL : VX_OK;
}

inline VxResult GetBurnSpeed(int32_t, int32_t* speed) {
  *speed = State().getBurnSpeedResult == VX_OK ? State().burnSpeed : -1;
  return State().getBurnSpeedResult;
}

inline VxResult SetBurnSpeed(int32_t, int32_t speed) {
  State().burnSpeedsSet.push_back(speed);
  State().burnSpeed = speed;
  return VX_OK;
}

inline VxResult GetCompressEncrypt(TCompressEncryptData* data) {
  if (State().getCompressResult != VX_OK) return State().getCompressResult;
  *data = State().compress;
  data->Password = nullptr;
  return VX_OK;
}

inline VxResult SetCompressEncrypt(const TCompressEncryptData* data) {
  Engine& e = State();
  ++e.compressSends;
  e.compressSent = *data;
  e.passwordWasNull = data->Password == nullptr;
  e.passwordSent = data->Password ? data->Password : "";
  e.compressSent.Password = nullptr;
  return e.setCompressResult;
}

// Keeps the fields of the mask, refusing what the engine refuses: 1.02 other than physical or
// with streams, 1.50 with streams.
inline VxResult SetUDFOptionsEx(const TUDFOptionsExData* options) {
  Engine& e = State();
  e.udfSent.push_back(*options);
  TUDFOptionsExData next = e.udf;
  if (options->Mask & VX_UDF_MASK_VERSION) next.Version = options->Version;
  if (options->Mask & VX_UDF_MASK_PARTITION_TYPE) next.PartitionType = options->PartitionType;
  if (options->Mask & VX_UDF_MASK_WRITE_FILE_STREAMS) {
    next.WriteFileStreams = options->WriteFileStreams;
  }
  if (options->Mask & VX_UDF_MASK_IS_AVCHD_DISC) next.IsAvchdDisc = options->IsAvchdDisc;
  if (next.Version == VX_UDF_102 &&
      (next.PartitionType != VX_UDF_PHYSICAL || next.WriteFileStreams)) {
    return VX_INVALID_UDF_OPTION;
  }
  if (next.Version == VX_UDF_150 && next.WriteFileStreams) return VX_INVALID_UDF_OPTION;
  e.udf = next;
  return VX_OK;
}

inline VxResult GetUDFOptionsEx(TUDFOptionsExData* options) {
  if (State().getUdfResult != VX_OK) return State().getUdfResult;
  const uint32_t size = options->Size;
  const uint32_t mask = options->Mask;
  *options = State().udf;
  options->Size = size;
  options->Mask = mask;
  return VX_OK;
}

// The table over this fake; members the pages do not call stay null.
inline VxDialogsTable Table() {
  VxDialogsTable table{};
  table.version = VX_DIALOGS_TABLE_VERSION;
  table.size = sizeof(VxDialogsTable);
  table.GetText = GetText;
  table.GetOptions = GetOptions;
  table.GetProjectType = GetProjectType;
  table.GetPossibleBurnSpeeds = GetPossibleBurnSpeeds;
  table.GetBurnSpeed = GetBurnSpeed;
  table.SetBurnSpeed = SetBurnSpeed;
  table.GetCompressEncrypt = GetCompressEncrypt;
  table.SetCompressEncrypt = SetCompressEncrypt;
  table.GetUDFOptionsEx = GetUDFOptionsEx;
  table.SetUDFOptionsEx = SetUDFOptionsEx;
  return table;
}

}  // namespace fake
