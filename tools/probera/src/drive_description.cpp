/*
 * Turns the SDK's record of one drive into display data: rows of caption and value, one row per
 * medium kind, and summary lines with the same facts. The captions come from the caller; the
 * medium names are fixed in the table here. ProberaWindow puts the rows into its models and
 * appends the summary to its own text.
 */
#include "drive_description.h"

namespace probera {
namespace {

using framework::sdk::TDeviceCapabilities;

// One medium kind with the flags that tell whether the drive reads and writes it; a null
// flag is never set (a drive does not write a pressed disc), an empty name a gap.
struct MediumKind {
  const char* name;
  bool TDeviceCapabilities::*read;
  bool TDeviceCapabilities::*write;
};
using C = TDeviceCapabilities;
// Order here is the order on screen and in the summary. A further kind needs one line here, as
// DescribeDrive takes names and flags from this table.
constexpr MediumKind kMedia[] = {
    {"CD-R", &C::ReadCDR, &C::WriteCDR},
    {"CD-RW", &C::ReadCDRW, &C::WriteCDRW},
    {"", nullptr, nullptr},
    {"DVD-R", &C::ReadDVDR, &C::WriteDVDR},
    {"DVD-RW", &C::ReadDVDRW, &C::WriteDVDRW},
    {"DVD+R", &C::ReadDVDRPlus, &C::WriteDVDRPlus},
    {"DVD+RW", &C::ReadDVDRWPlus, &C::WriteDVDRWPlus},
    {"DVD-R DL", &C::ReadDVDDL, &C::WriteDVDDL},
    {"DVD-RW DL", &C::ReadDVDMRDL, &C::WriteDVDMRDL},
    {"DVD+R DL", &C::ReadDVDRDLPlus, &C::WriteDVDRDLPlus},
    {"DVD+RW DL", &C::ReadDVDRWDLPlus, &C::WriteDVDRWDLPlus},
    {"", nullptr, nullptr},
    {"BD-R", &C::ReadBlurayR, &C::WriteBlurayR},
    {"BD-RE", &C::ReadBlurayRE, &C::WriteBlurayRE},
    {"BD-R XL", &C::ReadBlurayRXL, &C::WriteBlurayRXL},
    {"BD-RE XL", &C::ReadBlurayREXL, &C::WriteBlurayREXL},
    {"", nullptr, nullptr},
    {"DVD-RAM", &C::ReadDVDRAM, &C::WriteDVDRAM},
    {"DVD-ROM", &C::ReadDVD, nullptr},
    {"BD-ROM", &C::ReadBlurayROM, nullptr},
};

}  // namespace

DriveDescription DescribeDrive(const framework::sdk::TDeviceInfo& info, const DriveWords& w) {
  DriveDescription d;
  // One call feeds both outputs: with the default words a buffer size of 2048 gives the row
  // "Buffer size", "2048 KB" and the line "Buffer size: 2048 KB". A gap goes into the rows alone.
  const auto row = [&](const QString& caption, const QString& value) {
    d.rows.push_back({caption, value});
    d.summary << caption + QStringLiteral(": ") + value;
  };
  const auto gap = [&] { d.rows.push_back({}); };
  const auto feature = [&](bool on) { return on ? w.supported : w.notSupported; };
  row(w.vendor, info.VendorID);
  row(w.product, info.ProductID);
  row(w.firmware, info.Revision.isEmpty() ? info.ProductRevision : info.Revision);
  row(w.serial, info.SerialNumber);
  row(w.connection, info.ConnectionInterface);
  row(w.interfaceName, info.PhysicalInterface);
  row(w.buffer, QString::number(info.BufferSize) + QLatin1Char(' ') + w.kb);
  gap();
  row(w.region, QString::number(info.RegionCode));
  row(w.changes, QString::number(info.RegionCodeChangesLeft));
  gap();
  row(w.testWrite, feature(info.Capabilities.WriteTest));
  row(w.bufferProtection, feature(info.Capabilities.UnderrunProtection));

  const QString none = QStringLiteral("-");
  for (const MediumKind& kind : kMedia) {
    // The null read pointer marks the gap, not the empty name; applying a null member pointer
    // below would be undefined.
    if (!kind.read) {
      d.media.push_back({});
      continue;
    }
    const QString read = info.Capabilities.*kind.read ? w.read : none;
    // The pointer is tested before the flag, as DVD-ROM and BD-ROM have none: a drive that reads
    // DVD-ROM gives "DVD-ROM: Read | -".
    const QString write = kind.write && info.Capabilities.*kind.write ? w.write : none;
    const QString name = QString::fromLatin1(kind.name);
    d.media.push_back({name, read, write});
    d.summary << name + QStringLiteral(": ") + read + QStringLiteral(" | ") + write;
  }
  return d;
}

}  // namespace probera
