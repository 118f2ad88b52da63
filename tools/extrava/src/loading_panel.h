#pragma once
// The small frameless panel that the image extraction tool shows over its window while the
// loader reads an image: one line saying so, modal to the window until the load has ended.
#include <QDialog>

class QLabel;

namespace extrava {

class LoadingPanel : public QDialog {
  Q_OBJECT

 public:
  LoadingPanel(const QString& text, QWidget* parent);

  QString Text() const;

 private:
  QLabel* text_;
};

}  // namespace extrava
