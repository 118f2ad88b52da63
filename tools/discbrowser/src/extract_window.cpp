/*
 * Shows one extraction run in a dialog, with a bar for the current row, a bar for the run, the
 * elapsed time and a log of the rows that went wrong. Begin stores the rows, showEvent starts the
 * clock and then the run, and the signals of the extraction and of the sdk drive the display from
 * there. A run that ends well closes the dialog by itself; a failed one stays until the user
 * closes it. Without a desktop_ only the taskbar display is left out.
 */
#include "discbrowser/extract_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "coloured_log.h"
#include "discbrowser/disc_tree.h"
#include "framework/desktop.h"
#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/tool_log.h"

namespace discbrowser {
namespace {

using framework::GetLangText;
using framework::LogKind;

QString ElapsedCaption() {
  return GetLangText(QStringLiteral("Strings"), QStringLiteral("Elapsed"),
                     QStringLiteral("Time elapsed:"));
}

}  // namespace

// The flags ask for a title bar without a close button. The ways out for the user are the button
// and Escape, and both arrive at reject. The controls are made without a parent and get this
// window as theirs through its layout.
ExtractWindow::ExtractWindow(framework::sdk::TYarrowkinSDK& sdk, ExtractQuestions& questions,
                             QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      extraction_(sdk, questions, this),
      name_(new QLabel(QStringLiteral("Extracting..."))),
      row_(new QProgressBar),
      percent_(new QLabel(QStringLiteral("0%"))),
      total_(new QProgressBar),
      of_(new QLabel),
      elapsed_(new QLabel),
      log_(NewLogView()),
      cancel_(new QPushButton) {
  setWindowTitle(QStringLiteral("Extract"));
  row_->setRange(0, 100);
  row_->setTextVisible(false);
  total_->setTextVisible(false);
  percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  of_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  name_->setTextFormat(Qt::PlainText);
  // Stays hidden until there is a line to show.
  log_->setVisible(false);

  auto* layout = new QVBoxLayout(this);
  auto* rowLine = new QHBoxLayout;
  rowLine->addWidget(name_, 1);
  rowLine->addWidget(percent_);
  layout->addLayout(rowLine);
  layout->addWidget(row_);
  auto* totalLine = new QHBoxLayout;
  auto* totalCaption = new QLabel(
      GetLangText(QStringLiteral("v11.0"), QStringLiteral("Total"), QStringLiteral("Total:")));
  totalLine->addWidget(totalCaption, 1);
  totalLine->addWidget(of_);
  layout->addLayout(totalLine);
  layout->addWidget(total_);
  layout->addWidget(log_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(elapsed_, 1);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  cancel_->setText(
      GetLangText(QStringLiteral("Buttons"), QStringLiteral("Cancel"), QStringLiteral("Cancel")));
  elapsed_->setText(ElapsedCaption() + QStringLiteral(" 00:00:00"));
  setMinimumWidth(420);

  connect(cancel_, &QPushButton::clicked, this, &ExtractWindow::reject);
  connect(&extraction_, &Extraction::RowBegun, this, &ExtractWindow::OnRowBegun);
  connect(&extraction_, &Extraction::RowEnded, this, &ExtractWindow::OnRowEnded);
  connect(&extraction_, &Extraction::Finished, this, &ExtractWindow::OnFinished);
  connect(&sdk, &framework::sdk::TYarrowkinSDK::OnProcess, this,
          [this](float percent, float, float, double, double) { OnProcess(percent); });
  clock_.setInterval(1000);
  connect(&clock_, &QTimer::timeout, this, &ExtractWindow::Tick);
}

// Works in either order with showing the window: a hidden one starts the run when it is next
// shown, a visible one is started here by a direct call.
void ExtractWindow::Begin(const QString& folder, std::vector<ExtractRow> rows, bool extractAll) {
  folder_ = folder;
  rows_ = std::move(rows);
  extractAll_ = extractAll;
  pending_ = true;
  if (isVisible()) showEvent(nullptr);
}

void ExtractWindow::showEvent(QShowEvent* event) {
  // Null when Begin makes the call, and then there is no Qt event to pass on.
  if (event) QDialog::showEvent(event);
  if (!pending_) return;
  // Cleared at once, so that showing the window again without a new Begin does not start another
  // run.
  pending_ = false;
  seconds_ = 0;
  clock_.start();
  if (desktop_) desktop_->SetTaskbarProgress(framework::TaskbarStyle::Normal, 0);
  // After the window has been painted.
  QTimer::singleShot(0, this, [this] {
    setWindowTitle(GetLangText(QStringLiteral("v3.0"), QStringLiteral("SaveDataCaption"),
                               QStringLiteral("Saving data...")));
    failed_ = false;
    // Must be false before the run begins, or ShowTotal would leave the taskbar entry untouched.
    finished_ = false;
    extraction_.Start(folder_, std::move(rows_), extractAll_);
  });
}

// During a run this only asks for a stop, and the window stays open until OnFinished reports the
// end. The button is disabled meanwhile, and OnFinished enables it again as Close.
void ExtractWindow::reject() {
  if (extraction_.Running()) {
    cancel_->setEnabled(false);
    extraction_.Cancel();
    return;
  }
  clock_.stop();
  QDialog::reject();
}

// QDialog's accept and reject both end here, so the taskbar entry is cleared whichever way the
// dialog closes.
void ExtractWindow::done(int result) {
  if (desktop_) desktop_->SetTaskbarProgress(framework::TaskbarStyle::None, 0);
  QDialog::done(result);
}

// Reads the extraction's rows, because rows_ was moved into it at the start. The index must be one
// the extraction reported.
QString ExtractWindow::Shown(int row) const {
  const ExtractRow& r = extraction_.Rows()[static_cast<size_t>(row)];
  return r.discPath == kRootPath ? kRootPath : r.name;
}

// The total bar, and the taskbar entry at the same share of the run.
void ExtractWindow::ShowTotal(int value) {
  total_->setValue(value);
  // After the end, a Normal state must not replace the error state that OnFinished sets.
  if (!desktop_ || finished_) return;
  // At least 1, so that the division below is never by zero.
  const int span = std::max(total_->maximum(), 1);
  desktop_->SetTaskbarProgress(framework::TaskbarStyle::Normal,
                               static_cast<int>(100LL * total_->value() / span));
}

// `row` is the place in the list, `number` the count among the rows that take part. Each of those
// has 100 steps of the total bar: with 4 rows the range is 0 to 400, and the third begins at 200.
void ExtractWindow::OnRowBegun(int row, int number, const QString&) {
  const int total = extraction_.Total();
  total_->setRange(0, 100 * std::max(total, 1));
  ShowTotal(100 * (number - 1));
  row_->setValue(0);
  percent_->setText(QStringLiteral("0%"));
  of_->setText(
      QStringLiteral("%1 %2 %3")
          .arg(number)
          .arg(GetLangText(QStringLiteral("Strings"), QStringLiteral("Of"), QStringLiteral("of")))
          .arg(total));
  name_->setText(Shown(row));
}

void ExtractWindow::OnProcess(float percent) {
  // The signal belongs to the sdk and not to this run, so progress that arrives outside a run is
  // dropped.
  if (!extraction_.Running()) return;
  // The fraction is cut off: 99.9 shows as 99, and 100 only appears when it is reached.
  const int value = std::clamp(static_cast<int>(percent), 0, 100);
  row_->setValue(value);
  percent_->setText(QString::number(value) + QLatin1Char('%'));
  // The third of 4 rows at 40 percent gives 240 of 400. The lower bound covers a Number of 0,
  // before the first row has begun.
  ShowTotal(100 * std::max(extraction_.Number() - 1, 0) + value);
}

// Only a row that is done fills its bar, and skipped or pending rows change nothing. Other
// outcomes empty the bar and are logged, a cancelled row in the summary colour and the rest as
// errors.
void ExtractWindow::OnRowEnded(int row, const RowResult& result) {
  if (result.outcome == RowOutcome::Done) {
    row_->setValue(100);
    percent_->setText(QStringLiteral("100%"));
    return;
  }
  if (result.outcome == RowOutcome::Skipped || result.outcome == RowOutcome::Pending) return;
  // A row that did not come out whole shows no share of it done.
  row_->setValue(0);
  const QString name = Shown(row);
  QString why = result.error;
  if (result.outcome == RowOutcome::Refused) {
    // For a refusal the start code takes the place of the result's error text.
    why = QStringLiteral("error %1").arg(result.startCode);
  }
  log_->setVisible(true);
  AppendLine(*log_, why.isEmpty() ? name : name + QStringLiteral(": ") + why,
             result.outcome == RowOutcome::Cancelled ? LogKind::Summary : LogKind::Error);
  for (const QString& path : result.unreadable) AppendLine(*log_, path, LogKind::Error);
}

void ExtractWindow::OnFinished(bool failed) {
  failed_ = failed;
  // Set before the bars are touched, since ShowTotal goes by it.
  finished_ = true;
  clock_.stop();
  if (!failed) {
    accept();
    return;
  }
  // A run that did not end well stays on screen with what went wrong, and claims no
  // percentage of the row it stopped at: the total bar shows the rows that came out whole,
  // and the taskbar entry turns to its error state there.
  int whole = 0;
  for (const RowResult& result : extraction_.Queue().Results()) {
    if (result.outcome == RowOutcome::Done) ++whole;
  }
  // Set on the bar directly, because ShowTotal would report a Normal state. With 2 of 5 rows whole
  // the bar stands at 200 of 500 and the taskbar entry at 40 percent.
  total_->setValue(100 * whole);
  row_->setValue(0);
  if (desktop_) {
    desktop_->SetTaskbarProgress(
        framework::TaskbarStyle::Error,
        static_cast<int>(100LL * total_->value() / std::max(total_->maximum(), 1)));
  }
  log_->setVisible(true);
  percent_->clear();
  name_->setText(extraction_.Queue().Cancelled()
                     ? GetLangText(QStringLiteral("Strings"), QStringLiteral("ExtractCancelled"),
                                   QStringLiteral("Cancelled: not everything was extracted."))
                     : GetLangText(QStringLiteral("Strings"), QStringLiteral("ExtractFailed"),
                                   QStringLiteral("Not everything was extracted.")));
  AppendLine(*log_, name_->text(), LogKind::Error);
  // The same button now closes the window: the run is over, so reject goes through to QDialog.
  cancel_->setText(
      GetLangText(QStringLiteral("Buttons"), QStringLiteral("Close"), QStringLiteral("Close")));
  cancel_->setEnabled(true);
  cancel_->setFocus();
}

void ExtractWindow::Tick() {
  ++seconds_;
  // The time shown starts again from zero after 86400 seconds, one day, while seconds_ counts on.
  elapsed_->setText(ElapsedCaption() + QStringLiteral("  ") +
                    framework::ClockText(seconds_ % (24 * 3600)));
}

}  // namespace discbrowser
