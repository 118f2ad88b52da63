#pragma once
// The about box: the suite's name, version and build date. Any key or click closes it.
#include <QDialog>

namespace window {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace window
