// Pictures of the multi-recorder window, for looking at it as a user would: idle after the
// scan, burning to eight recorders, and after a run of mixed results, over simulated drives.
// Run by tests/tools/framework/screenshots.sh under a virtual display.
//
//   parallo_screens OUTPUT_FOLDER THEME
#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "multirecorder/burner.h"
#include "parallo_fixture.h"
#include "parallo_window.h"
#include "screen_shots.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto run = toolstest::ScreenArguments();
  if (!run) return 2;
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("quillmere.ini"));
  toolstest::WriteThemeSettings(ini, run->theme);
  toolstest::SimulatedDrives drives;
  const char* faults[] = {"", "write_error = 300", "", "close_error = true", "", "", "", ""};
  const char* discs[] = {"dvd+r", "dvd+r", "cd-r", "dvd+r", "dvd-rw", "dvd+r", "cd-r", "dvd+r"};
  for (int n = 0; n < 8; ++n) {
    drives.Add(QStringLiteral("d%1").arg(n), QString::fromLatin1(discs[n]),
               QString::fromLatin1(faults[n]) + QStringLiteral("\n[speed]\nwrite_delay_ms = 15"));
  }
  const QString image = parallotest::MakeImage(dir, 8192);

  auto context = toolstest::ThemedContext(QStringLiteral("parallo"), ini,
                                          std::make_unique<framework::RecordingDesktop>());
  parallo::ParalloWindow window(*context);
  bool started = false;
  QObject::connect(&window, &parallo::ParalloWindow::StartedUp, [&] { started = true; });
  window.show();
  toolstest::RunUntil([&] { return started; });
  window.ImagePath().setText(image);
  toolstest::SaveShot(window, run->out, QStringLiteral("idle"));

  window.Burn();
  toolstest::RunUntil([&] {
    for (int n = 0; n < 8; ++n) {
      if (window.Slots().Burner(n).BlocksWritten() < 200) return false;
    }
    return true;
  });
  window.Slots().UpdateProgress();
  toolstest::SaveShot(window, run->out, QStringLiteral("burning"));

  bool ended = false;
  QObject::connect(&window, &parallo::ParalloWindow::RunEnded, [&] { ended = true; });
  toolstest::RunUntil([&] { return ended; });
  toolstest::SaveShot(window, run->out, QStringLiteral("mixed"));
  window.close();
  return 0;
}
