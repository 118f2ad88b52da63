// The rules the erase dialog follows without a window: when a run is over and which of the
// engine's news it shows, the recorder list's entries, and the progress bar's scale.
#include "dialogs/erase_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "dialogs/common.h"
#include "dialogs/device_chooser.h"
#include "vxdata.h"

namespace {

// A run's steps: S the start, A0 / A27 the engine's answer to it, D its EraseDone. Each step
// gives what is shown ("shown" or "-") and whether the run is still on afterwards.
struct Step {
  std::string what;
  bool shown;
  bool busy;
};

void Play(const std::vector<Step>& steps) {
  dialogs::EraseRun run;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    bool shown = false;
    if (step.what == "S") {
      shown = run.Start();
    } else if (step.what == "D") {
      shown = run.Done();
    } else {
      shown = run.Answered(std::stoi(step.what.substr(1)));
    }
    EXPECT_EQ(shown, step.shown) << "step " << i << " " << step.what;
    EXPECT_EQ(run.Busy(), step.busy) << "step " << i << " " << step.what;
  }
}

TEST(EraseRun, TheRunEndsWhenBothNewsAreInAndTheEndIsNeverOverwritten) {
  // The answer first, then the end.
  Play({{"S", true, true}, {"A0", false, true}, {"D", true, false}});
  // A quick erase whose end comes before the start has been answered: the end is shown and
  // stays; the run is over only once the answer is in, too.
  Play({{"S", true, true}, {"D", true, true}, {"A0", false, false}});
  // A refused start is shown and ends the run; no end follows it.
  Play({{"S", true, true}, {"A27", true, false}});
  // A second start while one runs is refused; a new one after the end is not.
  Play({{"S", true, true},
        {"S", false, true},
        {"A0", false, true},
        {"D", true, false},
        {"S", true, true}});
  // Someone else's erase, while none of ours runs, changes nothing.
  Play({{"D", false, false},
        {"S", true, true},
        {"A0", false, true},
        {"D", true, false},
        {"D", false, false}});
}

TEST(ListDevices, RecordersThenMultipleDevicesWithTheBurnDeviceSelected) {
  const QString d = QStringLiteral("D:  [1;0;0] SIM");
  const QString e = QStringLiteral("E:  [1;1;0] SIM");
  const QString many = QStringLiteral("Multiple devices");
  struct Case {
    const char* what;
    QStringList devices, burning;
    QStringList entries;
    int selected;
  };
  const Case cases[] = {
      {"one recorder", {d}, {d}, {d}, 0},
      {"two, the second burns", {d, e}, {e}, {d, e, many}, 1},
      // Known by its drive letter: the rest of a name may differ.
      {"by the letter", {d, e}, {QStringLiteral("E:  [9;9;9] OTHER")}, {d, e, many}, 1},
      {"both burn", {d, e}, {e, d}, {d, e, many}, 2},
      {"none can be opened", {d, e}, {QString()}, {d, e, many}, -1},
      {"no recorder", {}, {}, {}, -1},
  };
  for (const Case& c : cases) {
    const dialogs::DeviceEntries list = dialogs::ListDevices(c.devices, c.burning, many);
    EXPECT_EQ(list.entries, c.entries) << c.what;
    EXPECT_EQ(list.selected, c.selected) << c.what;
    EXPECT_EQ(list.hasMultiple, c.devices.size() > 1) << c.what;
  }
}

TEST(ProgressValue, ThirtyMoreThanTenTimesThePercentWithinTheIntegers) {
  EXPECT_EQ(dialogs::ProgressValue(0), 30);
  EXPECT_EQ(dialogs::ProgressValue(42.57), 455);
  EXPECT_EQ(dialogs::ProgressValue(100), dialogs::kProgressMaximum);
  EXPECT_EQ(dialogs::ProgressValue(-3.5), -5);
  EXPECT_EQ(dialogs::ProgressValue(1e300), std::numeric_limits<int>::max());
  EXPECT_EQ(dialogs::ProgressValue(-1e300), std::numeric_limits<int>::min());
  EXPECT_EQ(dialogs::ProgressValue(std::nan("")), 0);
}

}  // namespace
