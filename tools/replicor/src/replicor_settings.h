#pragma once
// The disc copy's settings in the shared section of the settings file. A value that is missing
// or cannot be read, or a number outside its range, gives the default.
#include <QString>

#include "recorder/read_options.h"

namespace framework {
class Settings;
}

namespace replicor {

struct ReplicorSettings {
  bool keepAwake = true;  // "Sleep": keep the system awake while a copy runs
  bool burnProof = true;  // "BurnProof": buffer underrun protection for the image's burn
  bool eject = true;      // "Eject": eject the target after a copy that succeeded
  bool opc = true;        // "OPC": optimum power calibration
  bool direct = true;     // "Direct": copy on the fly rather than through an image
  QString tempFolder;     // "TempPath": where the image goes; empty: the suite's own
  int readMode = 1;       // "Read": 0 user data, 1 raw, 2 raw with sub-channel
  // "Retry", "HardwareRetry", "SoftwareRetry", "Blank": how sectors that do not read are
  // retried and replaced.
  recorder::ReadOptions read;
  // The number of copies of the image road, 1 to 99: never stored, 1 at every start.
  int copies = 1;

  static constexpr int kMaxCopies = 99;
  // The disc copy has the retries and the blanking of the shared reading options.
  static constexpr recorder::ReadOptionParts kReadParts{};

  static ReplicorSettings Load(const framework::Settings& settings);
  // Writes what the options dialog writes; the temporary folder only when it exists. False
  // when the settings file could not be written.
  bool Save(framework::Settings& settings) const;
};

}  // namespace replicor
