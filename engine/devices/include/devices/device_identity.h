#pragma once
// Who a physical drive is: where it sits and what its INQUIRY data calls it.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/wide_string.h"

namespace DrvLib {

struct DeviceIdentity {
  uint8_t hostAdapter = 0;
  uint8_t target = 0;
  uint8_t lun = 0;
  KWideString displayName;  // the drive letter and a colon: "D:"
  // The INQUIRY strings (SPC-4 6.6.2) exactly as the drive returns them, trailing blanks
  // kept, each NUL-terminated.
  std::array<char, 9> vendor{};
  std::array<char, 17> product{};
  std::array<char, 5> revision{};

  std::string_view Vendor() const { return vendor.data(); }
  std::string_view Product() const { return product.data(); }
  std::string_view Revision() const { return revision.data(); }
  // Takes the three strings from a standard INQUIRY reply (bytes 8-15, 16-31, 32-35); a
  // shorter reply leaves the missing characters empty.
  void SetInquiryStrings(std::span<const uint8_t> inquiry);

  // "D: [1:0:0] VENDOR PRODUCT REV": the line of the device list log.
  KWideString ToLogString() const;
  // "D: VENDOR PRODUCT": names the drive in device failure lines.
  KWideString NameVendorProduct() const;
};

}  // namespace DrvLib
