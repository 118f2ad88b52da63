/*
 * Checks that a window's place and maximized state survive a round trip through the settings, and
 * that an unusable place becomes an empty rectangle.
 */
#include "framework/window_state.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "framework/settings.h"

namespace framework {
namespace {

TEST(WindowStateTest, RoundTripAndPlacesNoScreenShows) {
  QTemporaryDir folder;
  Settings settings(folder.filePath(QStringLiteral("quillmere.ini")));
  EXPECT_FALSE(WindowState::Load(settings, QStringLiteral("DataCD")).geometry.isValid());

  WindowState state{QRect(1900, 40, 800, 600), true};
  state.Save(settings, QStringLiteral("DataCD"));
  const WindowState loaded = WindowState::Load(settings, QStringLiteral("datacd"));
  EXPECT_EQ(loaded.geometry, state.geometry);
  EXPECT_TRUE(loaded.maximized);

  const std::vector<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1920, 1080)};
  const std::vector<QRect> one{QRect(0, 0, 1920, 1080)};
  EXPECT_EQ(loaded.Usable(two), state.geometry);
  EXPECT_EQ(WindowState{QRect(3000, 40, 800, 600)}.Usable(one), QRect());
  // The bottom 100 rows still reach the screen (-500 + 600 = 100), but the top edge lies above it,
  // so overlap alone is not enough.
  EXPECT_EQ(WindowState{QRect(100, -500, 800, 600)}.Usable(one), QRect());
}

}  // namespace
}  // namespace framework
