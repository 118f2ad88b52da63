#pragma once
// The write-speed list of a drive panel: the factors a recorder offers for the medium in it,
// found by asking for lower and lower speeds from its maximum, and the speed that choosing an
// entry asks for. The drive is reached through a small interface, so that the rules are tested
// without one.
#include <QString>
#include <QStringList>

#include "recorder/medium_rules.h"

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace recorder {

// What the list needs of the burn device.
class SpeedDrive {
 public:
  virtual ~SpeedDrive() = default;
  // The current write speed in KB/s; -1 when the drive cannot tell.
  virtual int BurnSpeed() = 0;
  // -1 asks for the drive's maximum.
  virtual void SetBurnSpeed(int speed) = 0;
  // "48x"; empty when the speed cannot be converted.
  virtual QString SpeedToText(int speed) = 0;
};

// The component's burn device.
class SdkSpeedDrive final : public SpeedDrive {
 public:
  explicit SdkSpeedDrive(framework::sdk::TYarrowkinSDK& sdk) : sdk_(sdk) {}
  int BurnSpeed() override;
  void SetBurnSpeed(int speed) override;
  QString SpeedToText(int speed) override;

 private:
  framework::sdk::TYarrowkinSDK& sdk_;
};

struct SpeedList {
  QStringList entries;  // fastest first
  // KB/s of one factor unit: what "8x" asks of the drive.
  int step = kNoMediumStep;
  // The list is the fixed one shown without a medium (or without the drive's speeds).
  bool fixed = true;

  static constexpr int kNoMediumStep = 150;
  // The factors a recorder usually offers for a disc of `kind`, with the KB/s of 1x on it:
  // CD 52x to 4x, DVD 16x to 2x, Blu-ray 6x to 1x.
  static SpeedList Fixed(MediumClass kind = MediumClass::CD);
};

// Builds the list: without a medium the fixed list of the kind of disc the window expects
// (`expected`); otherwise the maximum's factor first, then each lower speed the drive takes,
// each factor once. Leaves the drive at the last speed it probed.
SpeedList BuildSpeedList(SpeedDrive& drive, bool noMedium, MediumClass expected = MediumClass::CD);

// The speed in KB/s that choosing entry `position` asks for: 1 (the lowest) with `lowSpeed`,
// -1 (the maximum) for the first entry or a list of one, else the entry's factor times the
// step.
int SpeedOfChoice(const SpeedList& list, int position, bool lowSpeed);

// The entry a list opens on: the last (lowest) with `lowSpeed`, else the first.
int InitialChoice(const SpeedList& list, bool lowSpeed);

// The list as a drive panel shows it, with the entry it opens on.
struct ShownSpeeds {
  SpeedList list;
  int choice = 0;
};
// Builds the list and sets the drive to the entry it opens on: the speed shown is the speed
// the drive is left at, not the last one the list probed.
ShownSpeeds BuildAndApply(SpeedDrive& drive, bool noMedium, bool lowSpeed,
                          MediumClass expected = MediumClass::CD);

}  // namespace recorder
