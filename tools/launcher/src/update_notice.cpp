#include "launcher/update_notice.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "framework/language.h"

namespace launcher {

UpdateNotice::UpdateNotice(const QString& version, QWidget* parent)
    : QDialog(parent), dontCheck_(new QCheckBox(this)) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->setHorizontalSpacing(24);
  auto* picture = new QLabel(this);
  picture->setPixmap(QIcon(QStringLiteral(":/icons/quillmere.svg")).pixmap(32, 32));
  picture->setAlignment(Qt::AlignTop);
  layout->addWidget(picture, 0, 0, 3, 1);
  auto* message = new QLabel(this);
  auto* media = new QLabel(QStringLiteral("Quillmere Stratelle ") + version, this);
  QFont bold = media->font();
  bold.setBold(true);
  media->setFont(bold);
  auto* download = new QLabel(this);
  download->setWordWrap(true);
  layout->addWidget(message, 0, 1);
  layout->addWidget(media, 1, 1);
  layout->addWidget(download, 2, 1);
  layout->setRowMinimumHeight(3, 12);
  // Room to spare goes to the texts, which stand beside the picture.
  layout->setColumnStretch(1, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
  buttons->button(QDialogButtonBox::Yes)->setDefault(true);
  layout->addWidget(dontCheck_, 4, 0, 1, 2);
  layout->addWidget(buttons, 5, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  framework::TextTable texts;
  texts
      .Add(QStringLiteral("v2.2.3"), QStringLiteral("Update"), QStringLiteral("Update"),
           [this](const QString& t) { setWindowTitle(t); })
      .Add(QStringLiteral("v3.0"), QStringLiteral("DontCheck"),
           QStringLiteral("&Don't check for updates"),
           [this](const QString& t) { dontCheck_->setText(t); })
      .Add(QStringLiteral("v2.2.3"), QStringLiteral("Yes"), QStringLiteral("&Yes"),
           [buttons](const QString& t) { buttons->button(QDialogButtonBox::Yes)->setText(t); })
      .Add(QStringLiteral("v2.2.3"), QStringLiteral("No"), QStringLiteral("&No"),
           [buttons](const QString& t) { buttons->button(QDialogButtonBox::No)->setText(t); })
      .Add(QStringLiteral("v2.2.3"), QStringLiteral("Available"),
           QStringLiteral("An update is available:"),
           [message](const QString& t) { message->setText(t); })
      .Add(QStringLiteral("v3.0"), QStringLiteral("Download"),
           QStringLiteral("Would you like to download new version?"),
           [download](const QString& t) { download->setText(t); });
  texts.Apply();
  setMinimumWidth(444);
}

bool UpdateNotice::DontCheck() const { return dontCheck_->isChecked(); }

}  // namespace launcher
