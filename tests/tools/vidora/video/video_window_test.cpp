// The conversion window on the offscreen platform: what it shows of each file, its texts from
// the language file, and that Cancel, Esc, the close box and destroying it stop the job first
// and close only once the worker has ended.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "engine/jobs/audio_fixture.h"
#include "framework/language.h"
#include "vidora/video_window.h"

namespace {

using namespace vidora;
using framework::LogKind;

// Writes one second of test picture and tone to `file` and returns the same path, so a call can
// stand in an assignment. The path is quoted because one of the names holds a space. A failed
// ffmpeg is recorded, but the test goes on.
QString MakeClip(const QString& file) {
  EXPECT_TRUE(audiotest::Capture(
      "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=320x240:rate=30:duration=1 -f lavfi "
      "-i sine=duration=1 -c:v mpeg4 -c:a libvorbis " +
      audiotest::Quoted(file.toStdString())))
      << file.toStdString();
  return file;
}

class VideoWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    first_ = MakeClip(dir_.filePath("first clip.mkv"));
    second_ = MakeClip(dir_.filePath("second.mkv"));
  }
  // The current language is shared by the whole process. Without this reset the German texts of
  // one test would reach the next, which expects "Converting...".
  void TearDown() override { framework::Language::SetCurrent(framework::Language()); }

  DvdRequest Request() const {
    return {{first_, second_}, kPal4x3, dir_.filePath("DVDVIDEO/"), {}};
  }
  DvdLog Log() {
    return [this](const QString& line, LogKind kind) { log_.push_back({line, kind}); };
  }
  // Text and kind must match on the same line, so an "OK" logged as information does not count as
  // a success.
  bool Logged(const QString& text, LogKind kind) const {
    for (const auto& [line, lineKind] : log_)
      if (lineKind == kind && line.contains(text)) return true;
    return false;
  }
  // A folder that was never made gives an empty list, just like one whose streams were removed.
  QStringList Streams() const {
    return QDir(dir_.filePath("DVDVIDEO")).entryList({"*.mpg"}, QDir::Files);
  }

  QTemporaryDir dir_;
  QString first_, second_;
  std::vector<std::pair<QString, LogKind>> log_;
};

TEST_F(VideoWindowTest, ShowsEachFileAndClosesItselfWithTheFolder) {
  VideoWindow window(Request(), Log());
  QStringList captions, files;
  // The texts are read while the signal is being delivered, so the window must already show the
  // new file by then. Connecting before exec() matters too: a job started in the constructor could
  // announce its first file unheard.
  QObject::connect(&window.Job(), &DvdJob::FileStarted, &window, [&] {
    captions << window.windowTitle();
    files << window.FileText();
    EXPECT_EQ(window.RemainingValue(), "calculation...");
  });
  QStringList percents;
  QObject::connect(&window.Job(), &DvdJob::Progress, &window,
                   [&] { percents << window.PercentText(); });
  EXPECT_EQ(window.windowTitle(), "Converting... [1/2]");
  EXPECT_EQ(window.ElapsedText(), "00:00:00");
  // Nobody clicks here: exec() returns because the window accepts itself once the job has
  // succeeded.
  EXPECT_EQ(window.exec(), QDialog::Accepted);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(captions, (QStringList{"Converting... [1/2]", "Converting... [2/2]"}));
  EXPECT_EQ(files, (QStringList{"first clip.mkv", "second.mkv"}));
  // front() on an empty list is invalid, so the test has to stop here if no progress came.
  ASSERT_FALSE(percents.isEmpty());
  EXPECT_EQ(percents.front(), "0%");
  EXPECT_EQ(window.PercentText(), "100%");
  EXPECT_FALSE(window.SizeText().isEmpty());
  EXPECT_TRUE(window.Result().ok) << window.Result().reason.toStdString();
  EXPECT_TRUE(QFileInfo(window.Result().videoTs + "/VIDEO_TS.IFO").isFile());
  // A one-second clip is so small that it shows as 0 whole megabytes.
  EXPECT_TRUE(Logged("Converting... first clip.mkv (0 MB)", LogKind::Information));
  EXPECT_TRUE(Logged("dvd2.mpg... OK (", LogKind::Success));
}

TEST_F(VideoWindowTest, TakesItsTextsFromTheLanguageFile) {
  // Set before the window is built, because its title is checked straight after construction. The
  // file holds the bare words; the window adds the dots and the "[1/2]".
  framework::Language::SetCurrent(framework::Language::FromText(
      "[v11.0]\nConverting=Umwandeln\n[Buttons]\nCancel=Abbrechen\n[Strings]\n"
      "Elapsed=Verstrichen:\n[v3.0]\nRemaining=Verbleibend:\nCalculation=Berechnung\n"
      "[Strings2]\nMB=MByte\n[Messages]\nPrepare=Inhaltsverzeichnis\n"));
  VideoWindow window(Request(), Log());
  EXPECT_EQ(window.windowTitle(), "Umwandeln... [1/2]");
  EXPECT_EQ(window.RemainingValue(), "Berechnung...");
  QStringList labels;
  for (const QLabel* label : window.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains("Verstrichen:"));
  EXPECT_TRUE(labels.contains("Verbleibend:"));
  // The button is found by its type alone, so a second button in the window would make this lookup
  // ambiguous.
  EXPECT_EQ(window.findChild<QPushButton*>()->text(), "Abbrechen");
  window.exec();
  EXPECT_TRUE(Logged("Umwandeln... first clip.mkv (0 MByte)", LogKind::Information));
  EXPECT_TRUE(Logged("Inhaltsverzeichnis", LogKind::Information));
}

// Each way out during the conversion stops the job, and the window stays until the worker has
// ended: nothing the worker still converts into is freed under it.
TEST_F(VideoWindowTest, CancelEscAndCloseStopTheJobBeforeTheWindowCloses) {
  const struct {
    const char* what;
    std::function<void(VideoWindow&)> leave;
  } ways[] = {
      {"Cancel", [](VideoWindow& w) { w.findChild<QPushButton*>()->click(); }},
      {"Esc",
       [](VideoWindow& w) {
         // sendEvent delivers at once and does not take ownership, so the event may live on the
         // stack and its effect is visible when leave() returns.
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&w, &escape);
       }},
      {"close box", [](VideoWindow& w) { w.close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    // Otherwise the cancel line logged for the first way out would satisfy the checks of the next
    // ones.
    log_.clear();
    VideoWindow window(Request(), Log());
    bool left = false, stayed = false;
    QObject::connect(&window.Job(), &DvdJob::Progress, &window, [&](int percent) {
      // Waits until the conversion is well under way and leaves only once, though Progress keeps
      // coming while the job stops.
      if (left || percent < 20) return;
      left = true;
      way.leave(window);
      // Taken right after the request to leave: a window that closed at once, or waited for the
      // worker inside the click, would make this false.
      stayed = window.isVisible() && !window.Job().Finished();
    });
    EXPECT_EQ(window.exec(), QDialog::Rejected);
    EXPECT_TRUE(left);
    EXPECT_TRUE(stayed);
    EXPECT_FALSE(window.Result().ok);
    EXPECT_EQ(window.Result().reason, "Operation cancelled by user");
    EXPECT_TRUE(Logged("Operation cancelled by user", LogKind::Error));
    EXPECT_FALSE(Logged("OK", LogKind::Success));
    // The stream that was being written when the job stopped must be gone as well.
    EXPECT_TRUE(Streams().isEmpty()) << Streams().join(' ').toStdString();
  }
}

TEST_F(VideoWindowTest, DestroyedDuringTheConversionWaitsForTheWorker) {
  // On the heap because deleteLater() will delete it; the QPointer turns null by itself when that
  // happens.
  QPointer<VideoWindow> window = new VideoWindow(Request(), Log());
  bool destroyed = false;
  QObject::connect(&window->Job(), &DvdJob::Progress, window, [&](int percent) {
    if (percent >= 20 && !destroyed) {
      destroyed = true;
      // Deferred to the event loop, since deleting the window here would destroy it inside a
      // signal of its own job.
      window->deleteLater();
    }
  });
  window->show();
  QEventLoop loop;
  // QObject emits destroyed from its base destructor, after the window's own destructor has run.
  // When the loop ends this way, the wait for the worker is over and the streams can be checked.
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  // After four minutes in the loop the test gives up, so a window that is never destroyed shows as
  // a failed expectation instead of an endless run.
  QTimer::singleShot(240000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(Streams().isEmpty()) << Streams().join(' ').toStdString();
}

}  // namespace
