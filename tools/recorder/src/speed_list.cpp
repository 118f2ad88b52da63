/*
 * Builds the list of burn speeds a user can choose from and turns a choice back into a speed for
 * the drive. Without a medium the list is a fixed one for the expected kind; otherwise
 * BuildSpeedList finds the entries by setting ever lower speeds and reading back what the drive
 * accepts. The first entry stands for the maximum. Probing changes the drive's speed, so a real
 * choice has to be set afterwards, as BuildAndApply does.
 */
#include "recorder/speed_list.h"

#include "framework/sdk/yarrowkin_sdk.h"
#include "recorder/progress_page.h"

namespace recorder {
namespace {

// "48x" -> 48; 0 for a text that is no factor.
int FactorOf(const QString& entry) {
  bool ok = false;
  // Drops the last character unseen, so the text must end in its "x"; a fraction such as "2.4x"
  // gives 0.
  const int factor = entry.left(entry.size() - 1).toInt(&ok);
  return ok ? factor : 0;
}

}  // namespace

int SdkSpeedDrive::BurnSpeed() { return sdk_.BurnSpeed(); }
void SdkSpeedDrive::SetBurnSpeed(int speed) { sdk_.SetBurnSpeed(speed); }
QString SdkSpeedDrive::SpeedToText(int speed) { return sdk_.SpeedToText(speed); }

// The step belongs to the entries: SpeedOfChoice multiplies a factor by it, so the DVD entry "8x"
// becomes 8 * 1385 = 11080.
SpeedList SpeedList::Fixed(MediumClass kind) {
  SpeedList list;
  switch (kind) {
    case MediumClass::CD:
      list.entries = {QStringLiteral("52x"), QStringLiteral("32x"), QStringLiteral("24x"),
                      QStringLiteral("16x"), QStringLiteral("8x"),  QStringLiteral("4x")};
      list.step = kNoMediumStep;
      break;
    case MediumClass::DVD:
      list.entries = {QStringLiteral("16x"), QStringLiteral("12x"), QStringLiteral("8x"),
                      QStringLiteral("6x"),  QStringLiteral("4x"),  QStringLiteral("2x")};
      list.step = SpeedUnitOf(framework::sdk::TMediumTypeCode::mtcDVD_PLUS_R);
      break;
    case MediumClass::BluRay:
      list.entries = {QStringLiteral("6x"), QStringLiteral("4x"), QStringLiteral("2x"),
                      QStringLiteral("1x")};
      list.step = SpeedUnitOf(framework::sdk::TMediumTypeCode::mtcBluray_R);
      break;
  }
  return list;
}

SpeedList BuildSpeedList(SpeedDrive& drive, bool noMedium, MediumClass expected) {
  // -1 asks for the maximum, which is then read back as the drive's own number.
  drive.SetBurnSpeed(-1);
  int maximum = drive.BurnSpeed();
  if (noMedium) return SpeedList::Fixed(expected);
  const QString first = drive.SpeedToText(maximum);
  const int factor = FactorOf(first);
  // A drive that cannot tell its maximum or its factor is not probed: the list offers its
  // maximum alone.
  if (first.isEmpty() || factor <= 0 || maximum <= 0) {
    SpeedList list;
    list.entries = {first.isEmpty() ? QStringLiteral("Max") : first};
    list.fixed = false;
    return list;
  }
  SpeedList list;
  list.fixed = false;
  list.entries = {first};
  // Rounds up, which keeps the probes below to at most factor - 1. A maximum of 11080 shown as
  // "8x" gives 11087 / 8 = 1385 in whole numbers, and the loop tries 9695, 8310 and so on down to
  // 1385.
  list.step = (maximum + factor - 1) / factor;
  while (maximum > list.step) {
    maximum -= list.step;
    drive.SetBurnSpeed(maximum);
    const QString text = drive.SpeedToText(drive.BurnSpeed());
    // The drive may settle several requests on one speed. Such repeats follow each other, so
    // comparing with the last entry removes them.
    if (!text.isEmpty() && text != list.entries.last()) list.entries.append(text);
  }
  return list;
}

// Returns -1, the maximum, for the first entry, a position outside the list or a list with a
// single entry. lowSpeed overrides the position and asks for 1, whatever the list holds.
int SpeedOfChoice(const SpeedList& list, int position, bool lowSpeed) {
  if (lowSpeed) return 1;
  if (list.entries.size() <= 1 || position <= 0 || position >= list.entries.size()) return -1;
  return FactorOf(list.entries.at(position)) * list.step;
}

int InitialChoice(const SpeedList& list, bool lowSpeed) {
  // Entries run from fast to slow, so the last is the lowest.
  return lowSpeed && !list.entries.isEmpty() ? static_cast<int>(list.entries.size()) - 1 : 0;
}

ShownSpeeds BuildAndApply(SpeedDrive& drive, bool noMedium, bool lowSpeed, MediumClass expected) {
  ShownSpeeds shown;
  shown.list = BuildSpeedList(drive, noMedium, expected);
  shown.choice = InitialChoice(shown.list, lowSpeed);
  // Must come after the list is built, since probing leaves the drive at the last speed tried.
  drive.SetBurnSpeed(SpeedOfChoice(shown.list, shown.choice, lowSpeed));
  return shown;
}

}  // namespace recorder
