/*
 * Cuts the identification strings out of a drive's INQUIRY reply into fixed fields and joins them
 * with the display name for logs and lists.
 */
#include "devices/device_identity.h"

#include <algorithm>

#include "core/format.h"

namespace DrvLib {
namespace {

// Copies the bytes [begin, begin + N - 1) of the reply that are there; the rest stays NUL.
template <size_t N>
void CopyField(std::array<char, N>& field, std::span<const uint8_t> inquiry, size_t begin) {
  field.fill('\0');
  // A reply that ends before the field leaves it empty; returning here also keeps the unsigned
  // subtraction below from wrapping.
  if (begin >= inquiry.size()) return;
  const size_t count = std::min(N - 1, inquiry.size() - begin);
  std::copy_n(inquiry.begin() + static_cast<std::ptrdiff_t>(begin), count, field.begin());
}

}  // namespace

void DeviceIdentity::SetInquiryStrings(std::span<const uint8_t> inquiry) {
  CopyField(vendor, inquiry, 8);
  // From a 20-byte reply the product takes at most bytes 16 to 19, and the revision stays empty.
  CopyField(product, inquiry, 16);
  CopyField(revision, inquiry, 32);
}

KWideString DeviceIdentity::ToLogString() const {
  return displayName + core::Format(u" [%d:%d:%d] %s %s %s", hostAdapter, target, lun, Vendor(),
                                    Product(), Revision());
}

KWideString DeviceIdentity::NameVendorProduct() const {
  return displayName + core::Format(u" %s %s", Vendor(), Product());
}

}  // namespace DrvLib
