#include "launcher/described_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace launcher {
namespace {

// The picture stands this far from the left edge, and the texts this far from the picture.
constexpr int kPictureOffset = 24, kPictureSpacing = 24;
constexpr int kVerticalMargin = 8;

// The labels only show: clicks and hovering are the button's.
QLabel* Label(QWidget* parent, const char* role) {
  auto* label = new QLabel(parent);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setObjectName(QString::fromLatin1(role));
  return label;
}

}  // namespace

DescribedButton::DescribedButton(QWidget* parent)
    : QPushButton(parent),
      picture_(Label(this, "entryPicture")),
      caption_(Label(this, "entryCaption")),
      description_(Label(this, "entryDescription")) {
  QFont font = caption_->font();
  font.setPointSizeF(font.pointSizeF() + 2);
  font.setBold(true);
  caption_->setFont(font);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kPictureOffset, kVerticalMargin, kPictureOffset, kVerticalMargin);
  layout->setSpacing(kPictureSpacing);
  layout->addWidget(picture_, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addStretch(1);
  texts->addWidget(caption_);
  texts->addWidget(description_);
  texts->addStretch(1);
  layout->addLayout(texts, 1);
}

void DescribedButton::SetCaption(const QString& caption) {
  setText(caption);
  caption_->setText(caption);
}

void DescribedButton::SetDescription(const QString& description) {
  description_->setText(description);
  setAccessibleDescription(description);
}

QString DescribedButton::Description() const { return description_->text(); }

void DescribedButton::SetPicture(const QIcon& icon, int size) {
  icon_ = icon;
  pictureSize_ = size;
  ShowPicture();
}

// Drawn for the screen's pixel ratio, so that the picture is sharp at every scale.
void DescribedButton::ShowPicture() {
  picture_->setFixedSize(pictureSize_, pictureSize_);
  picture_->setPixmap(icon_.pixmap(QSize(pictureSize_, pictureSize_), devicePixelRatioF()));
}

QSize DescribedButton::sizeHint() const { return layout()->sizeHint(); }
QSize DescribedButton::minimumSizeHint() const { return layout()->minimumSize(); }

// The button's face and frame as the style draws them; the labels draw picture and texts.
void DescribedButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  option.icon = QIcon();
  painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace launcher
