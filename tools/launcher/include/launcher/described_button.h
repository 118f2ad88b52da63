#pragma once
// A button of the categories view: the entry's picture, and beside it its caption above its
// one-line description, the three standing in the middle of the button's height. Its text is
// the caption, as a plain button's is, for the keyboard and for accessibility.
#include <QIcon>
#include <QPushButton>

class QLabel;

namespace launcher {

class DescribedButton : public QPushButton {
  Q_OBJECT

 public:
  explicit DescribedButton(QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  void SetDescription(const QString& description);
  QString Description() const;
  void SetPicture(const QIcon& icon, int size);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void ShowPicture();

  QLabel* picture_;
  QLabel* caption_;
  QLabel* description_;
  QIcon icon_;
  int pictureSize_ = 0;
};

}  // namespace launcher
