/*
 * Computes the MD5 of an image's file on a worker thread and shows it in upper and lower case, or
 * shows the error. The first showEvent starts the worker, which queues its result to Show on the
 * window's thread; the destructor stops the worker and waits for it.
 */
#include "discbrowser/checksum_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include "framework/language.h"

namespace discbrowser {

using framework::GetLangText;

ChecksumWindow::ChecksumWindow(const QString& imagePath, QWidget* parent)
    : QDialog(parent),
      file_(DigestedFile(imagePath)),
      upper_(new QLineEdit),
      lower_(new QLineEdit),
      error_(new QLabel),
      ok_(new QPushButton) {
  setWindowTitle(
      GetLangText(QStringLiteral("v12.0"), QStringLiteral("Checksum"), QStringLiteral("Checksum")));
  ok_->setText(GetLangText(QStringLiteral("Buttons"), QStringLiteral("OK"), QStringLiteral("OK")));
  for (QLineEdit* edit : {upper_, lower_}) {
    edit->setReadOnly(true);
    edit->setEnabled(false);
    // An MD5 has 32 hex digits; 34 wide letters leave a little room.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(34, QLatin1Char('D'))));
  }
  // As plain text, a "<" in the error is not taken for markup.
  error_->setTextFormat(Qt::PlainText);
  error_->setWordWrap(true);
  error_->setVisible(false);
  ok_->setEnabled(false);
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("MD5:")), 0, 0);
  layout->addWidget(upper_, 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("MD5:")), 1, 0);
  layout->addWidget(lower_, 1, 1);
  layout->addWidget(error_, 2, 0, 1, 2);
  layout->addWidget(ok_, 3, 0, 1, 2, Qt::AlignHCenter);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

// The flag must be set before the join, or closing would wait for the whole file. The join keeps
// stop_ and the window alive while the worker uses them; destroying a joinable thread would end
// the program.
ChecksumWindow::~ChecksumWindow() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

QString ChecksumWindow::Upper() const { return upper_->text(); }
QString ChecksumWindow::Lower() const { return lower_->text(); }
// isVisible is true only while the window itself is shown, so a hidden window gives an empty text.
QString ChecksumWindow::Error() const { return error_->isVisible() ? error_->text() : QString(); }

void ChecksumWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can be shown again, but assigning a new thread over a joinable one would end the
  // program.
  if (started_) return;
  started_ = true;
  setCursor(Qt::BusyCursor);
  QPointer<ChecksumWindow> self(this);
  worker_ = std::thread([this, self, file = file_] {
    const FileDigest digest = Md5OfFile(file, &stop_);
    if (stop_) return;
    // Widgets may be touched only on their own thread, so the result is queued. If the window goes
    // first, the pending call is dropped.
    QMetaObject::invokeMethod(
        this,
        [self, digest] {
          if (self) self->Show(digest);
        },
        Qt::QueuedConnection);
  });
}

void ChecksumWindow::Show(const FileDigest& digest) {
  unsetCursor();
  // Enabled before it is given the focus, since a disabled button does not take it.
  ok_->setEnabled(true);
  ok_->setFocus();
  if (digest.ok) {
    upper_->setText(Md5Hex(digest.md5));
    lower_->setText(upper_->text().toLower());
    upper_->setEnabled(true);
    lower_->setEnabled(true);
  } else {
    error_->setText(digest.error);
    error_->setVisible(true);
  }
  // Sent last and for a failure too, so a listener finds the fields already filled.
  emit Computed(digest);
}

}  // namespace discbrowser
