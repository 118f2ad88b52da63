// The adding window over a probe of our own: rows in order, refused files on a red log that
// keeps the window open, a run without one closing by itself, Abort stopping after the file in
// progress while the window answers.
#include "tunora/adding_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <condition_variable>
#include <mutex>

namespace tunora {
namespace {

void RunUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TrackProbe Added(int seconds, const char* title = "") {
  TrackProbe probe;
  probe.outcome = TrackProbe::Outcome::kAdded;
  probe.seconds = seconds;
  probe.tags.title = QString::fromLatin1(title);
  return probe;
}

TEST(AddingWindowTest, RefusedFilesAreLoggedAndTheWindowWaitsForOk) {
  TrackList list;
  for (int i = 0; i < 9; ++i) list.Append(Track{});
  const QStringList paths = {"/m/a.flac", "/m/folder", "/m/bad.wav", "/m/c.ogg"};
  AddingWindow window(
      list, paths,
      [](const QString& path) {
        if (path.endsWith(QLatin1String("folder"))) return TrackProbe{};
        if (path.endsWith(QLatin1String("bad.wav"))) {
          TrackProbe refused;
          refused.outcome = TrackProbe::Outcome::kRefused;
          refused.error = 7;
          return refused;
        }
        return Added(61, "Tagged");
      },
      AddingOptions{3, false});
  window.show();
  RunUntil([&] { return !window.Running() && window.Button().isEnabled(); });
  RunUntil([&] { return window.Button().text() == QStringLiteral("OK"); });
  ASSERT_EQ(list.Count(), 11);
  EXPECT_EQ(list.At(9).name, QStringLiteral("a.flac"));
  EXPECT_EQ(list.At(9).TrackText(9), QStringLiteral("10. Tagged"));  // after the nine rows
  EXPECT_EQ(list.At(9).pause, 3);
  EXPECT_EQ(list.At(10).name, QStringLiteral("c.ogg"));
  EXPECT_EQ(window.Handled(), 3);  // the folder is passed over without a count
  EXPECT_EQ(window.LogLines(), QStringList({"(Error 7) Cannot add track /m/bad.wav"}));
  EXPECT_TRUE(window.LogShown());
  EXPECT_TRUE(window.isVisible());
  window.Button().click();
  EXPECT_FALSE(window.isVisible());
}

TEST(AddingWindowTest, ARunWithoutRefusalClosesByItself) {
  TrackList list;
  AddingWindow window(
      list, {"/m/a.wav", "/m/b.wav"}, [](const QString&) { return Added(10); }, AddingOptions{});
  window.show();
  RunUntil([&] { return !window.isVisible(); });
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(window.LogShown());
}

TEST(AddingWindowTest, AbortStopsAfterTheFileInProgress) {
  TrackList list;
  std::mutex mutex;
  std::condition_variable wake;
  bool probing = false, released = false;
  QStringList paths;
  for (int i = 0; i < 20; ++i) paths << QStringLiteral("/m/%1.wav").arg(i);
  AddingWindow window(
      list, paths,
      [&](const QString&) {
        std::unique_lock lock(mutex);
        probing = true;
        wake.notify_all();
        wake.wait(lock, [&] { return released; });
        return Added(10);
      },
      AddingOptions{});
  window.show();
  RunUntil([&] {
    std::lock_guard lock(mutex);
    return probing;
  });
  // The worker is busy with the first file: the window still answers.
  EXPECT_EQ(window.NameText(), QStringLiteral("0.wav"));
  EXPECT_EQ(window.FolderText(), QStringLiteral("/m"));
  window.reject();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.Button().isEnabled());
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  wake.notify_all();
  RunUntil([&] { return !window.isVisible(); });
  EXPECT_EQ(window.result(), QDialog::Rejected);
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
}  // namespace tunora
