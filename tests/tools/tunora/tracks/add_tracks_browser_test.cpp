// The add-tracks browser keeps its whole layout in the audio CD tool's own section and offers
// the audio files' filters; the data browser's settings stay as they are.
#include "tunora/add_tracks_browser.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include "framework/settings.h"

namespace tunora {
namespace {

using compilation::AddFilesDialog;

// Seeds the settings, lets one browser load and change them, then reads the result back through a
// second Settings object on the same path.
TEST(AddTracksBrowser, KeepsItsLayoutInTheAudioSection) {
  QTemporaryDir folder, host;
  framework::Settings settings(folder.filePath(QStringLiteral("quillmere.ini")));
  const QString data = QStringLiteral("Quillmere - Data");
  // An index into the filter list: 0 is the entry for all formats, 1 is " - WAV", as checked
  // below.
  settings.SetInteger(kAudioSection, QStringLiteral("Filter"), 1);
  settings.SetInteger(kAudioSection, QStringLiteral("Height"), 500);
  settings.SetInteger(kAudioSection, QStringLiteral("View"), AddFilesDialog::kIcons);
  settings.SetText(kAudioSection, QStringLiteral("Path"), host.path());
  settings.SetInteger(data, QStringLiteral("Width"), 640);  // the data browser's, not ours
  {
    AddFilesDialog browser(settings, AddTracksSetup());
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Add Tracks"));
    EXPECT_EQ(browser.FilterList().count(), 10);
    EXPECT_EQ(browser.FilterList().itemText(0), QStringLiteral("All audio formats"));
    EXPECT_EQ(browser.FilterList().currentText(), QStringLiteral(" - WAV"));
    EXPECT_EQ(browser.FilterPatterns(), QStringList({"*.wav", "*.wave"}));
    EXPECT_EQ(browser.height(), 500);
    // The audio section has no Width yet, so this is the default; 640 here would mean the data
    // browser's section was read.
    EXPECT_EQ(browser.width(), 800);
    EXPECT_EQ(browser.CurrentView(), AddFilesDialog::kIcons);
    EXPECT_EQ(browser.Folder(), host.path());
    browser.FilterList().setCurrentIndex(0);
    EXPECT_EQ(browser.FilterPatterns(),
              QStringList({"*.wav", "*.wave", "*.mp3", "*.ogg", "*.wma", "*.flac", "*.m4a", "*.aac",
                           "*.ac3", "*.ape"}));
    // Differs from the seeded folder, so the Path check below cannot pass on the old value.
    browser.SetFolder(QDir::tempPath());
    // Dismissing the dialog must still store the layout.
    browser.reject();
  }
  framework::Settings stored(settings.Path());
  // The filter chosen last, distinct from both the seeded 1 and the fallback -1.
  EXPECT_EQ(stored.Integer(kAudioSection, QStringLiteral("Filter"), -1), 0);
  EXPECT_EQ(stored.Integer(kAudioSection, QStringLiteral("Width"), -1), 800);
  EXPECT_EQ(stored.Text(kAudioSection, QStringLiteral("Path")), QDir::tempPath());
  EXPECT_EQ(stored.Integer(data, QStringLiteral("Width"), -1), 640);
  // The test never sets View or Path in the data section, so finding either would mean the browser
  // wrote there.
  EXPECT_FALSE(stored.Find(data, QStringLiteral("View")).has_value());
  EXPECT_FALSE(stored.Find(data, QStringLiteral("Path")).has_value());
  // A stored folder that is gone opens the home folder.
  stored.SetText(kAudioSection, QStringLiteral("Path"), host.filePath(QStringLiteral("gone")));
  // Only the last path component is missing; its parent still exists, yet the home folder is
  // expected, not that parent.
  AddFilesDialog again(stored, AddTracksSetup());
  EXPECT_EQ(again.Folder(), QDir::homePath());
}

}  // namespace
}  // namespace tunora
