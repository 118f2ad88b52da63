#pragma once
// The fields of the project's options record that the Medium, Burning and General pages edit:
// which of them the user may change, read from the record the engine gave, and how the user's
// values go back into a record. A field the project does not use reads as its leave-unchanged
// marker; its control is disabled and it is never written back.
#include <QString>
#include <cstdint>

#include "vxdata.h"

namespace dialogs {

inline constexpr int32_t kMinCopies = 1;
inline constexpr int32_t kMaxCopies = 99;
// The cache slider: positions 1 to 128 are 0.5 MB to 64 MB.
inline constexpr int32_t kCacheStep = 524288;
inline constexpr int32_t kMinCachePosition = 1;
inline constexpr int32_t kMaxCachePosition = 128;

// A control's value, and whether the user may change it (and so whether it is written back).
struct Field {
  bool enabled = false;
  int32_t value = 0;  // a switch: 0 or 1
};

struct MediumFields {
  bool nameEnabled = false;
  QString name;
  Field bootable;
  int32_t copies = kMinCopies;  // never disabled
};

struct BurningFields {
  Field simulate;
  Field finalize;
  Field burnProof;
  Field writeMethod;  // VX_WRITE_METHOD_*
};

struct GeneralFields {
  Field eject;
  Field joliet;
  Field rockRidge;
  Field verify;
  Field autoErase;
  Field padDataTracks;
  Field cachePosition;
};

MediumFields ReadMedium(const PravikProjectOptions& options, bool imageMode);
BurningFields ReadBurning(const PravikProjectOptions& options, bool imageMode);
GeneralFields ReadGeneral(const PravikProjectOptions& options, bool imageMode);

void WriteMedium(const MediumFields& fields, PravikProjectOptions& options);
void WriteBurning(const BurningFields& fields, PravikProjectOptions& options);
void WriteGeneral(const GeneralFields& fields, PravikProjectOptions& options);

}  // namespace dialogs
