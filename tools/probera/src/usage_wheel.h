#pragma once
// The used share of a disc as a ring: the used part in the disc colour, the rest in the
// window's own shade; the percentage is its tooltip.
#include <QWidget>

namespace probera {

class UsageWheel : public QWidget {
  Q_OBJECT

 public:
  explicit UsageWheel(QWidget* parent = nullptr);
  // Clamped to 0..100.
  void SetPercent(int percent);
  int Percent() const { return percent_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int percent_ = 0;
};

}  // namespace probera
