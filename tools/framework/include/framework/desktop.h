#pragma once
// What the tools ask of the desktop session: keeping the system awake during a job and
// shutting it down after one (logind), opening a file with its program, progress on the
// program's taskbar entry, sounds, and making the system forget a disc's old file system.
// One interface; the session's implementation speaks D-Bus, and tests use the recording fake.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace framework {

enum class TaskbarStyle { None, Indeterminate, Normal, Error, Paused };
enum class Sound { Success, Failure };

class Desktop {
 public:
  virtual ~Desktop() = default;
  // While on, the system does not suspend or idle; off releases it. False when the session
  // refused.
  virtual bool KeepAwake(bool on) = 0;
  // Asks the session to power the machine off.
  virtual bool Shutdown() = 0;
  // Opens a file or folder with the program the desktop associates with it; false when there
  // is none to ask.
  virtual bool OpenFile(const QString& path) = 0;
  // Opens a web page in the user's browser.
  virtual bool OpenUrl(const QUrl& url) = 0;
  // The progress on the program's taskbar entry, 0 to 100; None hides it.
  virtual void SetTaskbarProgress(TaskbarStyle style, int percent) = 0;
  virtual void PlaySound(Sound sound) = 0;
  // Unmounts what the system mounted of the disc in `device` ("/dev/sr0").
  virtual bool Dismount(const QString& device) = 0;
};

// The desktop of the running session. `application` names the program's desktop entry
// ("quillmere-imagent"), through which the taskbar knows the window.
std::unique_ptr<Desktop> MakeSessionDesktop(const QString& application);

// Records every request as a line ("KeepAwake 1", "Shutdown", "OpenFile /x",
// "OpenUrl https://x/"); does nothing. Files open unless SetOpensFiles(false) leaves the
// session without a program for them.
class RecordingDesktop final : public Desktop {
 public:
  bool KeepAwake(bool on) override;
  bool Shutdown() override;
  bool OpenFile(const QString& path) override;
  bool OpenUrl(const QUrl& url) override;
  void SetTaskbarProgress(TaskbarStyle style, int percent) override;
  void PlaySound(Sound sound) override;
  bool Dismount(const QString& device) override;

  const QStringList& Calls() const { return calls_; }
  bool Awake() const { return awake_; }
  void SetOpensFiles(bool opens) { opensFiles_ = opens; }

 private:
  QStringList calls_;
  bool awake_ = false;
  bool opensFiles_ = true;
};

}  // namespace framework
