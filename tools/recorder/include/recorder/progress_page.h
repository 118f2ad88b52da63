#pragma once
// The progress page of the tools that write or read a disc: the action line, the image and
// disc bars, the recorder's buffer, the amount written, the elapsed and remaining times, the
// log, the shut-down and verify boxes (both can be changed while the job runs), Cancel and
// the button back once the job has ended. It follows the job runner's stored progress from a
// timer of its own, so the engine's events only store numbers, and it keeps the window's
// caption at the job's percentage. Once the run is over the page stays as its end left it
// (framework::JobEndViewOf), with the window's common commands offered again. The rules of
// the figures (speed, time left, amounts, the end) are plain functions, tested without a
// window; copies, the eject and what follows the last job (shutting down, closing) are the
// run's end steps, in one place for every tool.
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "framework/sdk/sdk_types.h"
#include "framework/tool_log.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace framework {
class JobRunner;
class TextTable;
}  // namespace framework

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace window {
class ToolWindow;
}

namespace recorder {

// The translated words of the page and of the lines it writes.
struct ProgressWords {
  QString imageProgress = QStringLiteral("Image progress:");
  QString discProgress = QStringLiteral("Disc progress:");
  QString buffer = QStringLiteral("Buffer");
  QString elapsed = QStringLiteral("Time elapsed:");
  QString remaining = QStringLiteral("Time remaining:");
  QString calculation = QStringLiteral("calculation");
  QString shutdown = QStringLiteral("Shutdown &when done");
  QString verify = QStringLiteral("Verify disc");
  QString cancel = QStringLiteral("Cancel");
  QString advance = QStringLiteral("Advance");
  QString mb = QStringLiteral("MB");
  QString gb = QStringLiteral("GB");
  QString of = QStringLiteral("of");
  QString written = QStringLiteral("MB written");
  QString kbs = QStringLiteral("KB/s");
  QString closing = QStringLiteral("Closing track");
  QString cancelling = QStringLiteral("Cancelling");
  QString totalTime = QStringLiteral("Total time:");
  QString averageSpeed = QStringLiteral("Average write speed:");
  QString disc = QStringLiteral("Disc");
};

// The speed and the time left of a write, measured once a second from the moment the first
// 10,000,000 bytes are written, past the recorder's slow start.
class SpeedMeter {
 public:
  static constexpr double kMeasureFrom = 10'000'000.0;

  // `speedUnit`: KB/s of speed 1x on the medium (SpeedUnitOf).
  explicit SpeedMeter(int speedUnit = 150) : speedUnit_(speedUnit) {}
  void Reset(int speedUnit);
  // One second passed with `written` of `total` bytes done.
  void Second(double written, double total);

  // "8.1x (11218 KB/s)"; empty until a speed was measured.
  QString AverageSpeed(const QString& kbs) const;
  // Seconds left; none until they can be told.
  std::optional<int64_t> Remaining() const { return remaining_; }

 private:
  int speedUnit_;
  int64_t seconds_ = 0;
  double kbPerSecond_ = -1;
  std::optional<int64_t> remaining_;
};

// KB/s of speed 1x: 150 on CD-ROM, CD-R and CD-RW, 4495 on BD-R and BD-RE, 1385 on every
// other disc (and when the kind is unknown).
int SpeedUnitOf(framework::sdk::TMediumTypeCode code);

// A percentage of the engine rounded, or none outside 0..100.
std::optional<int> PercentOf(float percent);
// "80 of 100 MB written"; empty while more is written than the total says.
QString WrittenText(double written, double total, const ProgressWords& words);
// A size in MB ("1,234 MB"), above 1 GiB in GB with two decimals ("1.50 GB").
QString SizeText(double bytes, const ProgressWords& words);
// The window's caption during a job: "42% " and the caption; "100% " once the disc is closed.
QString CaptionText(const QString& base, int percent, bool finalizing);

// The copies of one run: "Disc #1 of 2", and whether another follows.
struct CopyCount {
  int copies = 1;
  int done = 0;  // copies finished in the run, 0-based
  QString Header(const ProgressWords& words) const;
  bool More() const { return done < copies; }
  // A failure ends the run: no further copy.
  void Stop() { done = copies; }
};

class ProgressPage : public QWidget {
  Q_OBJECT

 public:
  struct Setup {
    bool imageBar = false;   // a bar for the job's first stage (a copy through an image)
    bool bufferBar = true;   // the recorder's buffer
    bool verifyBox = false;  // "Verify disc", read when the job ends
  };
  // Places the window's log view on the page. `runner` gives the job's stored progress.
  ProgressPage(window::ToolWindow& window, framework::JobRunner& runner, const Setup& setup,
               QWidget* parent = nullptr);
  ~ProgressPage() override;

  // The page's texts, in the window's table.
  void AddTexts(framework::TextTable& texts);
  const ProgressWords& Words() const { return words_; }

  // Shows the page for a job that is about to start: Cancel in place of the button back, the
  // boxes shown, the figures cleared (Reset) and the time left "calculation...", and the page's
  // controls given Alt letters that the window's menus leave free. `caption` is the
  // window's caption without a percentage. With `twoStages` (a page with the image bar) the
  // caption's percentage is the mean of both bars, else their sum (one of them stays empty).
  void Enter(const QString& caption, bool twoStages = false);
  // The figures between jobs: times "...", nothing written, the bars empty, the buffer 0%.
  void Reset();
  // The job's clock starts (and the taskbar shows its progress).
  void StartClock();
  // Which bar a job fills: the image bar for the first stage of a copy through an image.
  enum class Stage { Image, Disc };
  // Follows the stored progress of the job now starting: `writing` leads the action line
  // ("Writing to disc 42%"), `speedUnit` measures the speed. Nothing is followed until the
  // first progress event (FirstProgress). `unitBytes` is what one unit of the job's amounts
  // holds: 1 for the write jobs, which count bytes, kSectorBytes for an image job, which
  // counts sectors.
  void Follow(const QString& writing, int speedUnit, Stage stage = Stage::Disc,
              double unitBytes = 1);
  static constexpr double kSectorBytes = 2048;
  // Cancel was confirmed: the figures stop where they are, the action line says so and the
  // line is logged in red; the job's end comes as usual.
  void Cancelling();
  // The job has ended: the figures stop, and the first stage of two that succeeded stands
  // whole; any other end shows as the end of the run (ShowEnd).
  void JobEnded(bool succeeded);
  // Caption, bar, time left, buffer and taskbar as a run that ended so reads.
  void ShowEnd(bool succeeded);
  // The run is over, as `succeeded` says (a read-back that failed fails a burn that did not):
  // its end shown, the button back in place of Cancel, the boxes hidden, the clock stopped
  // with the run's time, and the window's common commands offered.
  void RunEnded(bool succeeded);
  // Back to the tool's first page: the caption without percentage, the log emptied, the
  // menus as the tool had them.
  void Leave();

  // A stamped log line of the window.
  void Log(const QString& text, framework::LogKind kind = framework::LogKind::Information);
  // The run's summary: "Total time:", and "Average write speed:" with the speed measured or,
  // when none was (a short write), `unmeasured` (nothing when that is empty too).
  void LogTotalTime();
  void LogAverageSpeed(const QString& unmeasured = {});
  // The log saved as the tools' log file: always with `force`, else as the setting SaveLog says.
  void SaveLog(bool force);

  // What follows the last job of a run: the shut-down box asks to power off, "-X" to close.
  // Saves the log first, asks the session to shut down when asked, and closes the window;
  // false when the window stays. Without `mayShutDown` (a run the user stopped before it
  // burned) the box does not count.
  bool CloseAfterRun(bool exitAfterRun, bool mayShutDown = true);

  void SetAction(const QString& text);
  void SetImagePercent(int percent);
  void SetDiscCaption(const QString& text);
  void SetWrittenText(const QString& text);

  // The time shown, "hh:mm:ss".
  QString ElapsedText() const;
  int ElapsedSeconds() const { return seconds_; }
  const SpeedMeter& Meter() const { return meter_; }
  // The caption the percentages go in front of.
  const QString& BaseCaption() const { return caption_; }

  QLabel& ActionLine() const { return *action_; }
  QProgressBar& DiscBar() const { return *discBar_; }
  QProgressBar* ImageBar() const { return imageBar_; }
  QProgressBar* BufferBar() const { return bufferBar_; }
  QLabel& BufferCaption() const { return *bufferLabel_; }
  QLabel& BufferValue() const { return *usage_; }
  QLabel& Written() const { return *written_; }
  QLabel& Remaining() const { return *remaining_; }
  QLabel& Elapsed() const { return *elapsed_; }
  QCheckBox& ShutdownBox() const { return *shutdown_; }
  QCheckBox* VerifyBox() const { return verify_; }
  // Whether "Verify disc" is offered at the next job: not where nothing could be read back.
  void OfferVerify(bool offered) { verifyOffered_ = offered; }
  QPushButton& CancelButton() const { return *cancel_; }
  QPushButton& AdvanceButton() const { return *advance_; }

  // Refreshes the figures from the stored progress now, as the page's timer does.
  void Refresh();

 signals:
  // The job's first progress event: what it is about to write, in bytes.
  void FirstProgress(double imageSize);
  // The engine closes the track, session or disc ("Closing track" is logged).
  void Finalizing();

 private:
  void Tick();
  void Second();
  void SetCaption(const QString& text);
  QProgressBar& StageBar() const;
  int Overall() const;

  window::ToolWindow& window_;
  framework::JobRunner& runner_;
  ProgressWords words_;
  SpeedMeter meter_;
  QString caption_;
  QString writing_;
  QTimer display_;
  QTimer clock_;
  int seconds_ = 0;
  bool following_ = false;
  bool started_ = false;  // the first progress event was handled
  bool finalizing_ = false;
  bool twoStages_ = false;
  double unitBytes_ = 1;
  Stage stage_ = Stage::Disc;

  QLabel* action_;
  QLabel* imageLabel_ = nullptr;
  QProgressBar* imageBar_ = nullptr;
  QLabel* discLabel_;
  QProgressBar* discBar_;
  QLabel* bufferLabel_;
  QProgressBar* bufferBar_ = nullptr;
  QLabel* usage_;
  QLabel* written_;
  QLabel* elapsedLabel_;
  QLabel* elapsed_;
  QLabel* remainingLabel_;
  QLabel* remaining_;
  QCheckBox* shutdown_;
  QCheckBox* verify_ = nullptr;
  bool verifyOffered_ = true;
  QPushButton* cancel_;
  QPushButton* advance_;
};

// The tray at a job's end: the drive in `slot` is unlocked, and with `eject` its tray opens.
void UnlockAndEject(framework::sdk::TYarrowkinSDK& sdk, int slot, bool eject);

}  // namespace recorder
