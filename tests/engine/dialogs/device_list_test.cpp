/*
 * Runs MakeDeviceList over a table of drives and chosen burn drives, and compares the entries,
 * selected index and multiple flag it returns with each row.
 */
#include "dialogs/device_list.h"

#include <gtest/gtest.h>

namespace {

using dialogs::MakeDeviceList;

const QString kMultiple = QStringLiteral("Multiple devices");

TEST(DeviceList, ChoosesTheFirstBurnDeviceAndOffersSeveralOnlyWithTwoOrMore) {
  struct Row {
    const char* what;
    QStringList devices;
    // May hold a bare letter: "E:" selects the full name at index 1.
    QStringList burnDevices;
    QStringList entries;
    // Index into entries, or -1 for no match; with both drives chosen it is 2, the added last
    // entry.
    int selected;
  };
  const QString d = QStringLiteral("D: QUILLMRE SIMULATED REC");
  const QString e = QStringLiteral("E: QUILLMRE SIMULATED REC");
  const Row rows[] = {
      {"one recorder", {d}, {d}, {d}, 0},
      {"two, the second chosen", {d, e}, {QStringLiteral("E:")}, {d, e, kMultiple}, 1},
      {"two, both chosen", {d, e}, {e, d}, {d, e, kMultiple}, 2},
      {"none chosen", {d, e}, {}, {d, e, kMultiple}, -1},
      {"the letter counts with its case", {d}, {QStringLiteral("d:")}, {d}, -1},
      {"no recorder", {}, {}, {}, -1},
  };
  for (const Row& row : rows) {
    const auto list = MakeDeviceList(row.devices, row.burnDevices, kMultiple);
    EXPECT_EQ(list.entries, row.entries) << row.what;
    EXPECT_EQ(list.selected, row.selected) << row.what;
    // Expected from the row itself: 3 entries over 2 devices means true, 1 over 1 false.
    EXPECT_EQ(list.multiple, row.entries.size() > row.devices.size()) << row.what;
  }
}

}  // namespace
