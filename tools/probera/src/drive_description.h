#pragma once
// What a drive is, as the information tool shows it: its identity, buffer, region and write
// features, the medium kinds it reads and writes, and the same facts as summary lines.
#include <QString>
#include <QStringList>
#include <vector>

#include "framework/sdk/sdk_types.h"

namespace probera {

struct DriveWords {
  QString vendor = QStringLiteral("Vendor");
  QString product = QStringLiteral("Product");
  QString firmware = QStringLiteral("Firmware version");
  QString serial = QStringLiteral("Serial number");
  QString connection = QStringLiteral("Connection type");
  QString interfaceName = QStringLiteral("Interface");
  QString buffer = QStringLiteral("Buffer size");
  QString kb = QStringLiteral("KB");
  QString region = QStringLiteral("Region code");
  QString changes = QStringLiteral("Region code changes left");
  QString testWrite = QStringLiteral("Test write");
  QString bufferProtection = QStringLiteral("Buffer protection");
  QString supported = QStringLiteral("Supported");
  QString notSupported = QStringLiteral("Not supported");
  QString read = QStringLiteral("Read");
  QString write = QStringLiteral("Write");
};

struct DriveRow {
  QString caption, value;  // both empty: a gap
};
struct MediumRow {
  QString medium, read, write;  // all empty: a gap
};

struct DriveDescription {
  std::vector<DriveRow> rows;
  std::vector<MediumRow> media;
  QStringList summary;
};

DriveDescription DescribeDrive(const framework::sdk::TDeviceInfo& info,
                               const DriveWords& words = {});

}  // namespace probera
