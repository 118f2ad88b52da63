/*
 * Draws a percentage as a ring: SetPercent stores the value and schedules a repaint, and
 * paintEvent lays the used arc over a full pale ring.
 */
#include "usage_wheel.h"

#include <QPainter>
#include <algorithm>

namespace probera {
namespace {
// The disc colour of the suite's wheels.
const QColor kUsed(0x01, 0xA6, 0xBA);
}  // namespace

UsageWheel::UsageWheel(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Gives the tooltip its first text, "0%".
  SetPercent(0);
}

QSize UsageWheel::sizeHint() const { return {110, 110}; }

void UsageWheel::SetPercent(int percent) {
  percent_ = std::clamp(percent, 0, 100);
  setToolTip(QString::number(percent_) + QLatin1Char('%'));
  update();
}

void UsageWheel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int side = std::min(width(), height()) - 8;
  const QRectF ring((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  const qreal thickness = side * 0.2;
  // A pen stroke is centred on its path, so half the thickness inwards keeps it inside the ring.
  const QRectF path = ring.adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
  QColor rest = palette().color(QPalette::Mid);
  rest.setAlpha(90);
  painter.setPen(QPen(rest, thickness, Qt::SolidLine, Qt::FlatCap));
  painter.drawEllipse(path);
  if (percent_ > 0) {
    painter.setPen(QPen(kUsed, thickness, Qt::SolidLine, Qt::FlatCap));
    // Qt counts sixteenths of a degree, counter-clockwise from three o'clock: this starts at the
    // top and runs clockwise, 25 giving -1440, a quarter turn.
    painter.drawArc(path, 90 * 16, -percent_ * 360 * 16 / 100);
  }
}

}  // namespace probera
