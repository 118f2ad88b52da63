#pragma once
// How a windowed program of the suite starts and ends as a process, for every tool alike.
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace framework {

// Called before the application object is made. A run that needs nobody at the screen (a
// tool's "-X") needs no screen either: when no display is named (DISPLAY, WAYLAND_DISPLAY), Qt
// starts on its offscreen platform instead of aborting for want of one. A platform that the
// caller chose (QT_QPA_PLATFORM) is kept.
void ChoosePlatform(bool unattended);
// True for an unattended run on the offscreen platform (ChoosePlatform's, or the caller's): its
// windows have no screen, so their places and sizes are nobody's and are not kept.
bool Headless();

// A line "PROGRAM: text" on standard error (the application's name), written at once: how a
// run that nobody watches tells what went wrong.
void PrintToolError(const QString& text);

// While it lives, SIGTERM, SIGINT and SIGHUP end the event loop as a quit does, with 128 plus
// the signal's number as the loop's result: what main() and the destructors clear (the
// process's temporary folder first) is cleared, and whoever sent the signal still learns that
// the run did not end by itself. A second signal ends the program as the signal would. Made
// after the application object, one per process.
class QuitOnSignals : public QObject {
  Q_OBJECT

 public:
  explicit QuitOnSignals(QObject* parent = nullptr);
  ~QuitOnSignals() override;
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;

 private:
  void Caught();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace framework
