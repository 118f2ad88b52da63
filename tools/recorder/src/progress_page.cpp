/*
 * Shows a running disc job as bars, times, caption, taskbar state and log, and holds the text and
 * speed helpers for that. Enter prepares the page for a run, StartClock starts the elapsed time
 * and Follow binds the page to one job. Tick then copies the runner's progress into the widgets
 * while Second feeds the speed meter. JobEnded closes one job with the clock still running;
 * RunEnded stops the clock and swaps the buttons, and Leave swaps them back. The bars also hold
 * state: Overall computes its percentage from their values, so a bar must be set before Overall is
 * read.
 */
#include "recorder/progress_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "framework/desktop.h"
#include "framework/job_end.h"
#include "framework/job_runner.h"
#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/settings.h"
#include "recorder/drive_panel.h"
#include "window/tool_window.h"

namespace recorder {
namespace {

using framework::LogKind;
using framework::TaskbarStyle;
using framework::sdk::TMediumTypeCode;

constexpr double kMiB = 1048576.0;
constexpr double kGiB = 1073741824.0;
constexpr int kDisplayMs = 100;
constexpr int kSecondMs = 1000;
// The speed units are the KB/s that count as 1x. AverageSpeed divides by them, and the speed list
// multiplies by them.
constexpr int kCdSpeedUnit = 150;
constexpr int kBluRaySpeedUnit = 4495;
constexpr int kDvdSpeedUnit = 1385;
const QString kUnknownTime = QStringLiteral("...");

// Rounds to a whole number and writes it with the locale's digit grouping.
QString Grouped(double value) {
  return QLocale().toString(static_cast<qlonglong>(std::llround(value)));
}

QString Percent(int value) { return QString::number(value) + QLatin1Char('%'); }

void Embolden(QWidget* widget) {
  QFont bold = widget->font();
  bold.setBold(true);
  widget->setFont(bold);
}

}  // namespace

// The -1 marks a speed not yet measured; AverageSpeed returns an empty text for it.
void SpeedMeter::Reset(int speedUnit) {
  speedUnit_ = speedUnit;
  seconds_ = 0;
  kbPerSecond_ = -1;
  remaining_.reset();
}

// Expects one call per second with byte counts. Seconds before kMeasureFrom bytes are written do
// not count, so a slow start does not drag the average down. With 100 MiB measured after 10
// counted seconds the speed is 10240 KB/s, and for a total of 700 MiB the time left is 700 / 100 *
// 10 - 10 = 60 seconds.
void SpeedMeter::Second(double written, double total) {
  if (written < kMeasureFrom) return;
  ++seconds_;
  const double measured = written - kMeasureFrom;
  // At exactly kMeasureFrom the second is counted, but there is nothing to divide by yet.
  if (measured <= 0) return;
  const double n = static_cast<double>(seconds_);
  kbPerSecond_ = measured / n / 1024.0;
  const double left = total / measured * n - n;
  // A negative estimate is raised to 0, and a non-finite one leaves the previous estimate
  // standing.
  if (std::isfinite(left)) remaining_ = std::max<int64_t>(std::llround(left), 0);
}

QString SpeedMeter::AverageSpeed(const QString& kbs) const {
  if (kbPerSecond_ < 0) return {};
  QString text;
  if (speedUnit_ > 0) {
    // Rounds to a tenth and drops the decimal of a whole factor: 11080 KB/s at a unit of 1385
    // reads "8x (11080 ...)", and 9002 KB/s reads 6.5x with the locale's decimal sign. A unit of 0
    // gives the plain speed without a factor or brackets.
    const double factor = std::round(kbPerSecond_ / speedUnit_ * 10.0) / 10.0;
    text = QLocale().toString(factor, 'f', factor == std::floor(factor) ? 0 : 1) +
           QStringLiteral("x (");
  }
  text += QString::number(std::llround(kbPerSecond_)) + QLatin1Char(' ') + kbs;
  if (speedUnit_ > 0) text += QLatin1Char(')');
  return text;
}

int SpeedUnitOf(TMediumTypeCode code) {
  switch (code) {
    case TMediumTypeCode::mtcCD_ROM:
    case TMediumTypeCode::mtcCD_R:
    case TMediumTypeCode::mtcCD_RW:
      return kCdSpeedUnit;
    case TMediumTypeCode::mtcBluray_R:
    case TMediumTypeCode::mtcBluray_RE:
      return kBluRaySpeedUnit;
    default:
      return kDvdSpeedUnit;
  }
}

// Rounds first and checks the range afterwards, so 100.4 is accepted as 100 while 100.6 and -1
// give no value. Tick then leaves the bar as it was. The finite check comes first because lround
// has no defined result for NaN or infinity.
std::optional<int> PercentOf(float percent) {
  if (!std::isfinite(percent)) return std::nullopt;
  const long rounded = std::lround(percent);
  if (rounded < 0 || rounded > 100) return std::nullopt;
  return static_cast<int>(rounded);
}

QString WrittenText(double written, double total, const ProgressWords& words) {
  // The negated comparison also catches NaN, which a plain written > total would let through. Tick
  // keeps the old label text when this returns an empty one.
  if (!(written <= total)) return {};
  return Grouped(written / kMiB) + QLatin1Char(' ') + words.of + QLatin1Char(' ') +
         Grouped(total / kMiB) + QLatin1Char(' ') + words.written;
}

QString SizeText(double bytes, const ProgressWords& words) {
  // Exactly 1 GiB still reads as 1024 in the smaller unit; 4,700,000,000 bytes read as 4.38 in the
  // larger one.
  if (bytes > kGiB) return QLocale().toString(bytes / kGiB, 'f', 2) + QLatin1Char(' ') + words.gb;
  return Grouped(bytes / kMiB) + QLatin1Char(' ') + words.mb;
}

QString CaptionText(const QString& base, int percent, bool finalizing) {
  // The percentage stands before the base text, and finalizing shows 100 whatever the bars hold.
  return Percent(finalizing || percent > 99 ? 100 : percent) + QLatin1Char(' ') + base;
}

QString CopyCount::Header(const ProgressWords& words) const {
  // done counts the finished copies, so the copy in hand is one more: done = 1 of copies = 3 gives
  // "#2".
  return words.disc + QStringLiteral(" #") + QString::number(done + 1) + QLatin1Char(' ') +
         words.of + QLatin1Char(' ') + QString::number(copies);
}

ProgressPage::ProgressPage(window::ToolWindow& window, framework::JobRunner& runner,
                           const Setup& setup, QWidget* parent)
    : QWidget(parent),
      window_(window),
      runner_(runner),
      action_(new QLabel),
      discLabel_(new QLabel),
      discBar_(new QProgressBar),
      bufferLabel_(new QLabel),
      usage_(new QLabel),
      written_(new QLabel),
      elapsedLabel_(new QLabel),
      elapsed_(new QLabel),
      remainingLabel_(new QLabel),
      remaining_(new QLabel),
      shutdown_(new QCheckBox),
      cancel_(new QPushButton),
      advance_(new QPushButton) {
  auto* layout = new QVBoxLayout(this);
  Embolden(action_);
  action_->setTextFormat(Qt::PlainText);
  action_->setWordWrap(true);
  layout->addWidget(action_);

  auto* grid = new QGridLayout;
  int row = 0;
  // The grid has four columns. A bar with a value label spans two and leaves the last to the
  // label; a bar without one spans all three beside its caption.
  const auto addBar = [&](QLabel* label, QProgressBar* bar, QLabel* value) {
    bar->setRange(0, 100);
    bar->setTextVisible(false);
    label->setBuddy(bar);
    grid->addWidget(label, row, 0);
    grid->addWidget(bar, row, 1, 1, value ? 2 : 3);
    if (value) grid->addWidget(value, row, 3);
    ++row;
  };
  // imageBar_, bufferBar_ and verify_ exist only if the setup asks for them. The other methods
  // test these pointers to learn what the page offers.
  if (setup.imageBar) {
    imageLabel_ = new QLabel;
    imageBar_ = new QProgressBar;
    addBar(imageLabel_, imageBar_, nullptr);
  }
  addBar(discLabel_, discBar_, nullptr);
  grid->addWidget(written_, row++, 1, 1, 3);
  if (setup.bufferBar) {
    bufferBar_ = new QProgressBar;
    addBar(bufferLabel_, bufferBar_, usage_);
  } else {
    // The two labels exist even without a buffer bar, so Tick, Reset and ShowEnd can set usage_
    // without a check.
    bufferLabel_->hide();
    usage_->hide();
  }
  grid->addWidget(elapsedLabel_, row, 0);
  grid->addWidget(elapsed_, row, 1);
  grid->addWidget(remainingLabel_, row, 2);
  grid->addWidget(remaining_, row, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 0);
  layout->addLayout(grid);

  // The log view comes from the window; adding it to this layout makes it a child of the page.
  layout->addWidget(window.LogView(), 1);
  window.LogView()->show();

  auto* boxes = new QHBoxLayout;
  boxes->addWidget(shutdown_);
  if (setup.verifyBox) {
    verify_ = new QCheckBox;
    boxes->addWidget(verify_);
  }
  boxes->addStretch();
  layout->addLayout(boxes);
  advance_->hide();
  layout->addWidget(window::SharedButtonPlace(cancel_, advance_));

  display_.setInterval(kDisplayMs);
  clock_.setInterval(kSecondMs);
  connect(&display_, &QTimer::timeout, this, &ProgressPage::Tick);
  connect(&clock_, &QTimer::timeout, this, &ProgressPage::Second);
  // A new QProgressBar holds -1, which Overall would add into its sum. Reset puts the bars at 0.
  Reset();
}

ProgressPage::~ProgressPage() = default;

void ProgressPage::AddTexts(framework::TextTable& texts) {
  // Registers one text under its section and key, passing the field's present value along. When a
  // text arrives, the field is stored first and the widget updated after it. The callback holds
  // references to words_ and to this page, so the page must outlive the table's last call.
  const auto word = [&texts](const char* section, const char* key, QString& field,
                             std::function<void(const QString&)> then = {}) {
    texts.Add(QString::fromLatin1(section), QString::fromLatin1(key), field,
              [&field, then = std::move(then)](const QString& value) {
                field = value;
                if (then) then(value);
              });
  };
  auto& w = words_;
  // The callback dereferences the label, so the text is registered only where the label was
  // created.
  if (imageLabel_) {
    word("Captions", "ImageProgress", w.imageProgress,
         [this](const QString& v) { imageLabel_->setText(v); });
  }
  word("Captions", "DiscProgress", w.discProgress,
       [this](const QString& v) { discLabel_->setText(v); });
  word("v3.0", "Buffer", w.buffer,
       [this](const QString& v) { bufferLabel_->setText(v + QLatin1Char(':')); });
  word("Strings", "Elapsed", w.elapsed, [this](const QString& v) { elapsedLabel_->setText(v); });
  word("v3.0", "Remaining", w.remaining, [this](const QString& v) { remainingLabel_->setText(v); });
  word("v3.0", "Calculation", w.calculation);
  word("v8.9", "Shutdown", w.shutdown,
       [this](const QString& v) { shutdown_->setText(WithOwnMnemonic(v)); });
  if (verify_) {
    word("v6.0", "Checkora", w.verify,
         [this](const QString& v) { verify_->setText(WithOwnMnemonic(v)); });
  }
  word("Buttons", "Cancel", w.cancel,
       [this](const QString& v) { cancel_->setText(WithOwnMnemonic(v)); });
  word("v2.2", "Advance", w.advance,
       [this](const QString& v) { advance_->setText(WithOwnMnemonic(v)); });
  word("Strings2", "MB", w.mb);
  word("Strings2", "GB", w.gb);
  word("Strings", "Of", w.of);
  word("Strings", "Written", w.written);
  word("Strings", "KBS", w.kbs);
  word("Messages", "ClosingTrack", w.closing);
  word("Strings", "Cancelling", w.cancelling);
  word("Strings", "TotalTime", w.totalTime);
  word("Strings", "AvSpeed", w.averageSpeed);
  word("Menus", "Disc", w.disc);
}

// Puts the page back to its state before a run, undoing the button changes of RunEnded. It does
// not start the clock or follow a job; StartClock and Follow do that.
void ProgressPage::Enter(const QString& caption, bool twoStages) {
  caption_ = caption;
  // Without an image bar there is no first half to count, so Overall must not halve the sum.
  twoStages_ = twoStages && imageBar_;
  Reset();
  advance_->hide();
  cancel_->show();
  cancel_->setEnabled(true);
  shutdown_->show();
  if (verify_) verify_->setVisible(verifyOffered_);
  // Must follow Reset, which writes the plain unknown mark into the same label.
  remaining_->setText(words_.calculation + QStringLiteral("..."));
  // The page's buttons take letters that the menus of the window it is shown in leave free
  // ("Cancel" beside a menu "&Compilation"), unless the window has given them letters already.
  window::AssignPartMnemonics(this);
}

void ProgressPage::Reset() {
  elapsed_->setText(kUnknownTime);
  remaining_->setText(kUnknownTime);
  written_->clear();
  usage_->setText(Percent(0));
  discBar_->setRange(0, 100);
  discBar_->setValue(0);
  if (imageBar_) imageBar_->setValue(0);
  if (bufferBar_) bufferBar_->setValue(0);
  // SetDiscCaption may have replaced this caption during the last run.
  discLabel_->setText(words_.discProgress);
}

// Called apart from Follow because the elapsed time spans all jobs of a run: JobEnded leaves
// clock_ running, and seconds_ keeps its value after RunEnded for the total time in the log.
void ProgressPage::StartClock() {
  seconds_ = 0;
  elapsed_->setText(framework::ClockText(0));
  clock_.start();
  window_.Context().Session().SetTaskbarProgress(TaskbarStyle::Normal, 0);
}

// Called once per job. unitBytes turns the runner's counts into bytes: at 2048, a count of 1000 is
// 2,048,000 bytes. The meter starts over here, so the average speed logged later is that of the
// job followed last.
void ProgressPage::Follow(const QString& writing, int speedUnit, Stage stage, double unitBytes) {
  writing_ = writing;
  unitBytes_ = unitBytes;
  // Falls back to the disc stage when there is no image bar, since StageBar dereferences imageBar_
  // for the image stage.
  stage_ = imageBar_ ? stage : Stage::Disc;
  meter_.Reset(speedUnit);
  following_ = true;
  started_ = false;
  finalizing_ = false;
  display_.start();
}

void ProgressPage::Refresh() { Tick(); }

void ProgressPage::Tick() {
  if (!following_) return;
  const framework::JobProgress& progress = runner_.Progress();
  // Until the runner has seen progress, its numbers say nothing about this job.
  if (!progress.seen) return;
  if (!started_) {
    // Set before the signal, so FirstProgress goes out once per followed job even if a slot calls
    // Refresh.
    started_ = true;
    emit FirstProgress(progress.imageSize * unitBytes_);
  }
  if (progress.finalizing) {
    // Finalizing is handled once. Later ticks stop here, which keeps the closing text in place and
    // the log line and signal from repeating.
    if (finalizing_) return;
    finalizing_ = true;
    StageBar().setValue(100);
    if (bufferBar_) bufferBar_->setValue(0);
    usage_->setText(Percent(0));
    remaining_->setText(kUnknownTime);
    written_->clear();
    SetAction(words_.closing + QStringLiteral("..."));
    // The full percentage is forced only for the disc stage. In a run of two stages an image being
    // finalized has its bar at 100 and the disc bar at 0, so the caption reads 50%.
    SetCaption(CaptionText(caption_, Overall(), stage_ == Stage::Disc));
    Log(words_.closing);
    emit Finalizing();
    return;
  }
  // A value outside 0 to 100 is skipped and the last one shown remains.
  if (const auto buffer = PercentOf(progress.deviceBuffer); buffer && bufferBar_) {
    bufferBar_->setValue(*buffer);
    usage_->setText(Percent(*buffer));
  }
  if (const auto percent = PercentOf(progress.percent)) {
    // The bar comes first, since both calls of Overall below read it.
    StageBar().setValue(*percent);
    SetAction(writing_ + QLatin1Char(' ') + Percent(*percent));
    SetCaption(CaptionText(caption_, Overall(), false));
    window_.Context().Session().SetTaskbarProgress(TaskbarStyle::Normal, Overall());
  }
  const QString written =
      WrittenText(progress.bytesWritten * unitBytes_, progress.imageSize * unitBytes_, words_);
  if (!written.isEmpty() && written_->text() != written) written_->setText(written);
}

void ProgressPage::Second() {
  // The elapsed time goes on between jobs and while finalizing; the meter below is fed only while
  // data is being written.
  ++seconds_;
  elapsed_->setText(framework::ClockText(seconds_));
  if (!following_ || !started_ || finalizing_) return;
  const framework::JobProgress& progress = runner_.Progress();
  meter_.Second(progress.bytesWritten * unitBytes_, progress.imageSize * unitBytes_);
  // Without an estimate the label keeps the text that Enter gave it.
  if (const auto left = meter_.Remaining()) remaining_->setText(framework::ClockText(*left));
}

// Stops following at once, so no later tick writes over the cancelling text. The clock runs on,
// because the job still needs time to end.
void ProgressPage::Cancelling() {
  following_ = false;
  display_.stop();
  cancel_->setEnabled(false);
  Log(words_.cancelling, LogKind::Error);
  remaining_->setText(kUnknownTime);
  written_->clear();
  SetAction(words_.cancelling + QStringLiteral("..."));
}

void ProgressPage::JobEnded(bool succeeded) {
  following_ = false;
  display_.stop();
  if (stage_ == Stage::Image && succeeded) {
    // The first stage of two is whole, and the run stands at its half while the second is
    // prepared (a target asked for, a disc changed), whatever the last tick showed.
    imageBar_->setValue(100);
    SetAction(writing_ + QLatin1Char(' ') + Percent(100));
    SetCaption(CaptionText(caption_, Overall(), false));
    window_.Context().Session().SetTaskbarProgress(TaskbarStyle::Normal, Overall());
    return;
  }
  ShowEnd(succeeded);
}

void ProgressPage::ShowEnd(bool succeeded) {
  // Overall is read before the bars change below, so the view is built from the point the job had
  // reached.
  const framework::JobEndView end = framework::JobEndViewOf(succeeded, caption_, Overall());
  if (end.percent) {
    // A disabled image bar keeps its value.
    if (imageBar_ && imageBar_->isEnabled()) imageBar_->setValue(*end.percent);
    discBar_->setValue(*end.percent);
  }
  remaining_->setText(end.remaining);
  // Whatever the recorder held has gone to the disc, or will never go.
  if (bufferBar_) bufferBar_->setValue(0);
  usage_->setText(Percent(0));
  SetCaption(end.caption);
  window_.Context().Session().SetTaskbarProgress(end.taskbar, end.taskbarPercent);
}

void ProgressPage::RunEnded(bool succeeded) {
  following_ = false;
  display_.stop();
  clock_.stop();
  elapsed_->setText(ElapsedText());
  cancel_->setEnabled(false);
  ShowEnd(succeeded);
  // Switched on here for the result view and off again in Leave.
  window_.OfferResultCommands(true);
  cancel_->hide();
  shutdown_->hide();
  if (verify_) verify_->hide();
  advance_->show();
  // Cancel is now hidden, so the keyboard focus moves to the button that took over.
  advance_->setFocus();
}

void ProgressPage::Leave() {
  window_.OfferResultCommands(false);
  advance_->hide();
  cancel_->show();
  SetCaption(caption_);
  window_.Context().Session().SetTaskbarProgress(TaskbarStyle::None, 0);
  window_.ClearLog();
}

void ProgressPage::Log(const QString& text, LogKind kind) {
  window_.AddToLog(framework::ToolLog::Stamp(text), kind);
}

// Relies on seconds_, which StartClock resets; the line must be written before the next run starts
// its clock. Unlike Log, it adds no time stamp.
void ProgressPage::LogTotalTime() {
  window_.AddToLog(words_.totalTime + QLatin1Char(' ') + ElapsedText(), LogKind::Summary);
}

// A job too short to be measured uses the caller's text instead; if that is empty too, no line is
// written.
void ProgressPage::LogAverageSpeed(const QString& unmeasured) {
  QString speed = meter_.AverageSpeed(words_.kbs);
  if (speed.isEmpty()) speed = unmeasured;
  if (speed.isEmpty()) return;
  window_.AddToLog(words_.averageSpeed + QLatin1Char(' ') + speed, LogKind::Summary);
}

void ProgressPage::SaveLog(bool force) {
  if (force) {
    window_.Log().Save(framework::SettingsPaths::LogFile());
  } else {
    window_.SaveLogFile();
  }
}

// Returns false if the page should stay open. A ticked shutdown box counts only with mayShutDown,
// and then closes the window even when exitAfterRun is false. The log is saved first, while the
// window and the session are still there.
bool ProgressPage::CloseAfterRun(bool exitAfterRun, bool mayShutDown) {
  const bool shutDown = mayShutDown && shutdown_->isChecked();
  if (!shutDown && !exitAfterRun) return false;
  SaveLog(true);
  if (shutDown) window_.Context().Session().Shutdown();
  window_.close();
  return true;
}

void ProgressPage::SetAction(const QString& text) {
  // Tick comes here ten times a second, mostly with the same text, so an unchanged label is left
  // alone.
  if (action_->text() != text) action_->setText(text);
}

void ProgressPage::SetImagePercent(int percent) {
  if (imageBar_) imageBar_->setValue(percent);
}

void ProgressPage::SetDiscCaption(const QString& text) { discLabel_->setText(text); }

void ProgressPage::SetWrittenText(const QString& text) { written_->setText(text); }

QString ProgressPage::ElapsedText() const { return framework::ClockText(seconds_); }

QProgressBar& ProgressPage::StageBar() const {
  return stage_ == Stage::Image ? *imageBar_ : *discBar_;
}

// In a run of two stages each bar is worth half: image 100 and disc 40 give 70. Otherwise the sum
// is capped, so image 100 and disc 30 give 100 and not 130.
int ProgressPage::Overall() const {
  if (!imageBar_) return discBar_->value();
  const int sum = imageBar_->value() + discBar_->value();
  return twoStages_ ? sum / 2 : std::min(sum, 100);
}

void ProgressPage::SetCaption(const QString& text) {
  if (window_.windowTitle() != text) window_.setWindowTitle(text);
}

void UnlockAndEject(framework::sdk::TYarrowkinSDK& sdk, int slot, bool eject) {
  // Slots count from 1, so 0 or less means no drive was chosen.
  if (slot <= 0 || !sdk.Active()) return;
  // Linux does not mount a disc on access, and the tools read discs through the engine, so
  // there is no volume of the old file system to unmount before the tray opens.
  sdk.UnlockDevice(slot);
  if (eject) sdk.EjectDevice(slot);
}

}  // namespace recorder
