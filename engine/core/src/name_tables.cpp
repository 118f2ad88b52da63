#include "core/name_tables.h"

#include "core/exception.h"
#include "vxdata.h"

namespace DrvLib::MediumType {

KWideString GetName(int32_t code) {
  if (code < 0 || static_cast<size_t>(code) >= kNames.size()) throw KException(VX_GENERAL_ERROR);
  return kNames[static_cast<size_t>(code)];
}

}  // namespace DrvLib::MediumType
