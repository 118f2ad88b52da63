/*
 * Decides whether the disc in a drive can take a copy, and asks for another disc when it cannot.
 * CheckTarget sorts the disc into a state on which the caller acts. InsertDiscPrompt opens the
 * tray shortly after it appears, and it accepts a refusal only once that is done.
 */
#include "recorder/target_check.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/sdk/yarrowkin_sdk.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"
#include "recorder/medium_rules.h"

namespace recorder {

using framework::sdk::TMediumStatus;

TargetState CheckTarget(const DiscState& disc, DiscSource& source) {
  if (disc.noDisc) return TargetState::NoDisc;
  const auto& m = disc.medium;
  // Either sign is enough: a status of empty, or no used space.
  bool blank = m.MediumStatus == TMediumStatus::mtEmptyDisk || m.MediumUsedSize == 0;
  if (IsOverwritable(m.MediumTypeCode)) {
    framework::sdk::TTrackInfo first;
    // On overwritable media the status and used size are set aside. The disc is blank if its first
    // track can be read and holds no file system; an unreadable track counts as not blank, so data
    // is not overwritten on a guess.
    blank = source.Track(1, first) && !HoldsFileSystem(first);
  }
  if (blank) return TargetState::Blank;
  // Reached only with a disc that is not blank; the medium type alone decides whether erasing can
  // be offered.
  return IsErasable(m.MediumTypeCode) ? TargetState::Erasable : TargetState::NotWritable;
}

InsertDiscPrompt::InsertDiscPrompt(framework::sdk::TYarrowkinSDK& sdk, int slot,
                                   const QString& letter, const QString& message,
                                   const QString& media, const Words& words, QWidget* parent)
    : QDialog(parent),
      sdk_(sdk),
      slot_(slot),
      cancel_(new QPushButton(WithMnemonic(words.cancel))) {
  setWindowTitle(words.caption + QStringLiteral(" [") + letter + QStringLiteral(":]"));
  // Together with the disabled Cancel button and the reject override, this leaves no way to
  // dismiss the prompt before the tray has opened.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* picture = new QLabel;
  picture->setPixmap(DiscIcon(DiscPicture::Disc).pixmap(48, 48));
  auto* messageLabel = new QLabel(message);
  QFont bold = messageLabel->font();
  bold.setBold(true);
  messageLabel->setFont(bold);
  messageLabel->setWordWrap(true);
  auto* mediaLabel = new QLabel(media);
  mediaLabel->setWordWrap(true);
  auto* ok = new QPushButton(WithMnemonic(words.ok));
  ok->setDefault(true);
  cancel_->setEnabled(false);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &InsertDiscPrompt::reject);
  auto* texts = new QVBoxLayout;
  texts->addStretch();
  texts->addWidget(messageLabel);
  texts->addWidget(mediaLabel);
  texts->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addLayout(texts, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  setMinimumWidth(380);
}

void InsertDiscPrompt::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, for instance after being minimized; the tray is opened
  // for the first time only.
  if (started_) return;
  started_ = true;
  // Opening the tray right here could hold up the first painting of the dialog. With this as
  // context the timer is dropped if the dialog is destroyed first.
  QTimer::singleShot(10, this, &InsertDiscPrompt::OpenTray);
}

void InsertDiscPrompt::OpenTray() {
  // The unlock has to come first, since a locked drive does not open its tray.
  sdk_.UnlockDevice(slot_);
  sdk_.EjectDevice(slot_);
  trayOpened_ = true;
  cancel_->setEnabled(true);
}

// Until the tray is open there is nothing to give up.
void InsertDiscPrompt::reject() {
  // Escape reaches a QDialog through reject as well, so the check belongs here and not just on the
  // button.
  if (trayOpened_) QDialog::reject();
}

}  // namespace recorder
