// Pictures of the track list's windows, for looking at them as a user would: the list with a
// few tracks, the CD-Text editor's two tabs and a refused ISRC, the add-tracks browser, and the
// adding window while it adds and after a refused file. Run by tests/tools/framework/screenshots.sh
// under a virtual display, in both themes and at 200 %.
//
//   tracks_screens OUTPUT_FOLDER THEME
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <mutex>

#include "compilation/add_files_dialog.h"
#include "screen_shots.h"
#include "tunora/add_tracks_browser.h"
#include "tunora/adding_window.h"
#include "tunora/cd_text_editor.h"
#include "tunora/track_list_view.h"

namespace {

// The wait runs the event loop, so the widget is laid out and painted before its picture is taken.
// Calling this again for a visible widget pictures its present state.
void Save(QWidget& widget, const QString& folder, const QString& name) {
  widget.show();
  QTest::qWait(50);
  toolstest::SaveShot(widget, folder, name);
}

tunora::Track Sample(const QString& folder, const char* name, int seconds, const char* performer,
                     const char* title) {
  // The texts are decoded as UTF-8 because one of the names has an umlaut. The lengths and texts
  // are given here, not read from the file.
  tunora::Track track;
  track.name = QString::fromUtf8(name);
  track.sourcePath = QDir(folder).filePath(track.name);
  track.burnPath = track.sourcePath;
  track.seconds = seconds;
  track.performer = QString::fromUtf8(performer);
  track.title = QString::fromUtf8(title);
  track.pause = 2;
  return track;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto run = toolstest::ScreenArguments();
  // The exit code is 2 for unusable arguments and 1 when the adding window does not finish in
  // time.
  if (!run) return 2;
  const QString& out = run->out;

  QTemporaryDir dir;
  const QString music = dir.filePath(QStringLiteral("Music"));
  // The files hold 4000 filler bytes and no sound; the browser only needs their names.
  for (const char* name : {"01 Morning.flac", "02 Harbour Lights.mp3", "03 Über den Wolken.ogg",
                           "04 Night Drive.wav", "cover.jpg"}) {
    toolstest::WriteFile(QDir(music).filePath(QString::fromUtf8(name)), QByteArray(4000, 'x'));
  }
  // The Path key leads the browser to the Music folder, where it later selects a name without
  // being sent there first.
  const QString ini = dir.filePath(QStringLiteral("appdata/quillmere.ini"));
  toolstest::WriteThemeSettings(ini, run->theme,
                                "[Quillmere - Audio]\nPath=" + music.toUtf8() + "\n");
  const auto context = toolstest::ThemedContext(QStringLiteral("tunora"), ini);

  tunora::TrackList list;
  list.Append(Sample(music, "01 Morning.flac", 245, "The Lanterns", "Morning"));
  list.Append(Sample(music, "02 Harbour Lights.mp3", 198, "The Lanterns", "Harbour Lights"));
  list.Append(Sample(music, "03 Über den Wolken.ogg", 301, "", "Über den Wolken"));
  list.Append(Sample(music, "04 Night Drive.wav", 187, "", ""));
  tunora::TrackListView view;
  // The view gets the list's address, so the list is declared before it and outlives it.
  view.SetList(&list);
  view.resize(900, 260);
  // The widths add up to 830 and fit the 900 of the view. A column added to the list without a
  // width here would get 0 and vanish from the picture.
  constexpr int kWidths[tunora::TrackList::kColumnCount] = {280, 200, 100, 250};
  for (int column = 0; column < tunora::TrackList::kColumnCount; ++column) {
    view.setColumnWidth(column, kWidths[column]);
  }
  view.SelectRows({1, 2});
  Save(view, out, QStringLiteral("list"));

  tunora::Album album;
  album.title = QStringLiteral("Coastlines");
  album.performer = QStringLiteral("The Lanterns");
  {
    tunora::CdTextEditor editor(&list.At(1), album);
    Save(editor, out, QStringLiteral("cdtext-track"));
    // An ISRC has 12 characters and this one 7, so accept() refuses it and the editor can be
    // pictured with its complaint.
    editor.IsrcEdit().setText(QStringLiteral("GBABC12"));
    editor.accept();
    Save(editor, out, QStringLiteral("cdtext-refused"));
    editor.Tabs().setCurrentIndex(1);
    Save(editor, out, QStringLiteral("cdtext-disc"));
  }
  {
    // Without a track the editor has only the album's texts to offer.
    tunora::CdTextEditor editor(nullptr, album);
    Save(editor, out, QStringLiteral("cdtext-album-only"));
  }
  {
    compilation::AddFilesDialog browser(context->SharedSettings(), tunora::AddTracksSetup());
    browser.resize(800, 500);
    browser.show();
    QTest::qWait(400);  // the folder is listed by the file system model's thread
    browser.SelectNames({QStringLiteral("01 Morning.flac")});
    Save(browser, out, QStringLiteral("browser"));
  }
  {
    // While adding: the worker holds on the second file until the picture is taken.
    std::mutex mutex;
    std::condition_variable wake;
    bool released = false;
    tunora::TrackList added;
    QStringList paths;
    for (const tunora::Track& track : list.Tracks()) paths << track.sourcePath;
    // The probe captures the mutex, the condition and the flag by reference, so they are declared
    // before the window and destroyed after it.
    tunora::AddingWindow adding(
        added, paths,
        [&](const QString& path) {
          if (path.contains(QLatin1String("Harbour"))) {
            std::unique_lock lock(mutex);
            // The condition is checked before sleeping and after each wake-up, so a release that
            // comes early is not missed and a spurious wake-up does not end the hold.
            wake.wait(lock, [&] { return released; });
          }
          tunora::TrackProbe probe;
          // The third file is the only .ogg, so it is refused while the others are added.
          probe.outcome = path.endsWith(QLatin1String(".ogg"))
                              ? tunora::TrackProbe::Outcome::kRefused
                              : tunora::TrackProbe::Outcome::kAdded;
          probe.error = 12;
          probe.seconds = 200;
          return probe;
        },
        tunora::AddingOptions{});
    adding.show();
    QTest::qWait(200);
    Save(adding, out, QStringLiteral("adding"));
    {
      // The flag changes under the worker's mutex; otherwise the change could fall between its
      // check and its sleep, and the wake-up would be lost.
      std::lock_guard lock(mutex);
      released = true;
    }
    wake.notify_all();
    if (!QTest::qWaitFor([&] { return !adding.Running(); }, 5000)) return 1;
    Save(adding, out, QStringLiteral("adding-refused"));
  }
  return 0;
}
