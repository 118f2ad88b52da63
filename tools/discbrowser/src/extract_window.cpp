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

void ExtractWindow::Begin(const QString& folder, std::vector<ExtractRow> rows, bool extractAll) {
  folder_ = folder;
  rows_ = std::move(rows);
  extractAll_ = extractAll;
  pending_ = true;
  if (isVisible()) showEvent(nullptr);
}

void ExtractWindow::showEvent(QShowEvent* event) {
  if (event) QDialog::showEvent(event);
  if (!pending_) return;
  pending_ = false;
  seconds_ = 0;
  clock_.start();
  // After the window has been painted.
  QTimer::singleShot(0, this, [this] {
    setWindowTitle(GetLangText(QStringLiteral("v3.0"), QStringLiteral("SaveDataCaption"),
                               QStringLiteral("Saving data...")));
    failed_ = false;
    finished_ = false;
    extraction_.Start(folder_, std::move(rows_), extractAll_);
  });
}

void ExtractWindow::reject() {
  if (extraction_.Running()) {
    cancel_->setEnabled(false);
    extraction_.Cancel();
    return;
  }
  clock_.stop();
  QDialog::reject();
}

void ExtractWindow::OnRowBegun(int, int number, const QString& name) {
  const int total = extraction_.Total();
  total_->setRange(0, 100 * std::max(total, 1));
  total_->setValue(100 * (number - 1));
  row_->setValue(0);
  percent_->setText(QStringLiteral("0%"));
  of_->setText(
      QStringLiteral("%1 %2 %3")
          .arg(number)
          .arg(GetLangText(QStringLiteral("Strings"), QStringLiteral("Of"), QStringLiteral("of")))
          .arg(total));
  name_->setText(name);
}

void ExtractWindow::OnProcess(float percent) {
  if (!extraction_.Running()) return;
  const int value = std::clamp(static_cast<int>(percent), 0, 100);
  row_->setValue(value);
  percent_->setText(QString::number(value) + QLatin1Char('%'));
  total_->setValue(100 * std::max(extraction_.Number() - 1, 0) + value);
}

void ExtractWindow::OnRowEnded(int row, const RowResult& result) {
  if (result.outcome == RowOutcome::Done) {
    row_->setValue(100);
    percent_->setText(QStringLiteral("100%"));
    return;
  }
  if (result.outcome == RowOutcome::Skipped || result.outcome == RowOutcome::Pending) return;
  const QString name = extraction_.Rows()[static_cast<size_t>(row)].name;
  QString why = result.error;
  if (result.outcome == RowOutcome::Refused) {
    why = QStringLiteral("error %1").arg(result.startCode);
  }
  log_->setVisible(true);
  AppendLine(*log_, why.isEmpty() ? name : name + QStringLiteral(": ") + why,
             result.outcome == RowOutcome::Cancelled ? LogKind::Summary : LogKind::Error);
  for (const QString& path : result.unreadable) AppendLine(*log_, path, LogKind::Error);
}

void ExtractWindow::OnFinished(bool failed) {
  failed_ = failed;
  finished_ = true;
  clock_.stop();
  if (!failed) {
    accept();
    return;
  }
  // A run that did not end well stays on screen with what went wrong, and claims no
  // percentage of the row it stopped at.
  log_->setVisible(true);
  percent_->clear();
  name_->setText(extraction_.Queue().Cancelled()
                     ? GetLangText(QStringLiteral("Strings"), QStringLiteral("ExtractCancelled"),
                                   QStringLiteral("Cancelled: not everything was extracted."))
                     : GetLangText(QStringLiteral("Strings"), QStringLiteral("ExtractFailed"),
                                   QStringLiteral("Not everything was extracted.")));
  AppendLine(*log_, name_->text(), LogKind::Error);
  cancel_->setText(
      GetLangText(QStringLiteral("Buttons"), QStringLiteral("Close"), QStringLiteral("Close")));
  cancel_->setEnabled(true);
  cancel_->setFocus();
}

void ExtractWindow::Tick() {
  ++seconds_;
  elapsed_->setText(ElapsedCaption() + QStringLiteral("  ") +
                    framework::ClockText(seconds_ % (24 * 3600)));
}

}  // namespace discbrowser
