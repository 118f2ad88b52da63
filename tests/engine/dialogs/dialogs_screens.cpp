// Pictures of every dialog of the module and every page of the burn dialog's settings, in the
// theme the suite's settings name, for screenshots.sh:
//
//   engine_dialogs_screens OUTPUT_FOLDER THEME
//
// Each window is shown with the engine's texts over simulated drives, the disc-title dialog
// with the matches of a CDDB server of its own, and saved as OUTPUT_FOLDER/NAME.png.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "api/dialogs.h"
#include "cddb_replies.h"
#include "dialog_stops.h"
#include "recorded_audio_cd.h"

namespace {

QString gOut;
std::string gTheme;

class Screens : public recorded::RecordedAudioCD {
 protected:
  void SetUp() override {
    // The module reads the theme from the suite's settings file when it makes its application.
    // Not among the drives: each folder there is a drive.
    ASSERT_TRUE(settings_.isValid());
    const std::string appData = settings_.path().toStdString();
    const std::string folder = appData + "/Quillmere/Quillmere";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    std::FILE* ini = std::fopen((folder + "/quillmere.ini").c_str(), "w");
    ASSERT_TRUE(ini);
    std::fprintf(ini, "[Quillmere]\nTheme=%s\n", gTheme.c_str());
    std::fclose(ini);
    ::setenv("APPDATA", appData.c_str(), 1);
    drives_.AddDisc("c", "cd-rw");
    recorded::RecordedAudioCD::SetUp();
    ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  }

  QTemporaryDir settings_;
};

TEST_F(Screens, EveryDialogAndPage) {
  cddbreplies::Server server(cddbreplies::kListsTwo);
  QDir().mkpath(gOut);
  QStringList saved;
  const QStringList missed =
      dialogtour::Tour(api::DialogsTableFor(cddbreplies::SettingsFor(server.get())),
                       dialogtour::EveryDialog(), [&](const QString& name, QDialog* dialog) {
                         dialog->activateWindow();
                         // The layouts that a change of page or text asked for, as the screen would
                         // show them.
                         QCoreApplication::sendPostedEvents();
                         const QString file = QDir(gOut).filePath(name + ".png");
                         if (dialog->grab().save(file)) saved << file;
                       });
  EXPECT_TRUE(missed.isEmpty()) << "never shown: " << missed.join(", ").toStdString();
  for (const QString& file : saved) std::printf("%s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [THEME]\n", argv[0]);
    return 2;
  }
  // The pictures are those of the display the run was given, not of the tests' offscreen one.
  if (const char* display = ::getenv("DISPLAY"); display && *display) {
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  gOut = QString::fromLocal8Bit(argv[1]);
  gTheme = argc > 2 ? argv[2] : "";
  return RUN_ALL_TESTS();
}
