#pragma once
// The console burner: burns one folder or one file, named on the command line or typed at a
// prompt, as a UDF 2.01 disc on the first recorder, and tells each step and the progress as
// lines of text. Whatever happens it ends by asking for Enter; the run's answer is 0 when the
// disc was burned, the engine reported success and all of it could be told, 1 otherwise.
#include <QObject>
#include <QString>
#include <QStringList>

#include "framework/sdk/yarrowkin_sdk.h"

namespace console {

// What the command line or the prompt asks to burn.
struct BurnRequest {
  QString path;               // as given, without a trailing "*"
  bool copyContents = false;  // a trailing "*": the folder's contents go to the disc's root
  QString label;              // the volume label; empty: today's date as "ddmmyyyy"
};

// The request in a path and a label as the user wrote them. A typed path may carry the quotes
// and the trailing blank that a terminal adds to a path dropped onto it, or start with "~/".
BurnRequest RequestOf(QString path, const QString& label, bool typed);

// Standard output until its reader goes (a pipe into a program that ended): from then on
// nothing more is written, and the run can no longer tell how it ends.
class Output {
 public:
  void Write(const QString& text);
  void Say(const QString& line = {}) { Write(line + QLatin1Char('\n')); }
  bool Closed() const { return closed_; }

 private:
  bool closed_ = false;
};

class ConsoleBurner : public QObject {
  Q_OBJECT

 public:
  explicit ConsoleBurner(QStringList arguments, QObject* parent = nullptr);
  int Run();

 private:
  bool Scan();
  bool Ask(BurnRequest& request);
  bool Compile(const BurnRequest& request);
  bool CheckMedium();
  bool BurnDisc();
  void Ending(const QString& error);
  void Close();
  void Say(const QString& line = {}) { out_.Say(line); }
  bool Failed(const QString& line);
  bool EngineFailed();

  QStringList arguments_;
  framework::sdk::TYarrowkinSDK burner_;
  Output out_;
  bool burnStarted_ = false;   // the engine took the burn: the tray is to be unlocked
  bool burnFinished_ = false;  // the engine told the burn's end
  bool interrupted_ = false;   // Esc or a caught signal asked the burn to stop
  bool stopped_ = false;       // and the burn ended without its disc
  bool succeeded_ = false;
  bool promptInterrupted_ = false;  // a caught signal ended the closing prompt
};

}  // namespace console
