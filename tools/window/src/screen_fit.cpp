#include "window/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace window {

QRect FitInto(const QRect& geometry, const QMargins& frame, const QSize& minimum,
              const QRect& usable) {
  if (!usable.isValid()) return geometry;
  const QSize room = usable.marginsRemoved(frame).size();
  const QSize size = geometry.size().boundedTo(room).expandedTo(minimum);
  // The frame's top-left corner, kept so that the whole frame lies on the area where it can.
  const int frameWidth = size.width() + frame.left() + frame.right();
  const int frameHeight = size.height() + frame.top() + frame.bottom();
  int left = geometry.left() - frame.left();
  int top = geometry.top() - frame.top();
  left = std::max(usable.left(), std::min(left, usable.left() + usable.width() - frameWidth));
  top = std::max(usable.top(), std::min(top, usable.top() + usable.height() - frameHeight));
  return QRect(QPoint(left + frame.left(), top + frame.top()), size);
}

namespace {

// The frame as the window manager drew it once the window is shown; the reserve before.
QMargins FrameOf(const QWidget* window) {
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  const QMargins drawn(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  if (drawn.top() <= 0) return kFrameReserve;
  return QMargins(std::max(drawn.left(), 0), drawn.top(), std::max(drawn.right(), 0),
                  std::max(drawn.bottom(), 0));
}

bool Fitted(const QWidget* widget) {
  if (!widget->isWindow()) return false;
  switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      return true;
    default:
      return false;  // pop-ups, tool tips and the desktop place themselves
  }
}

class ScreenKeeper final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!Fitted(widget)) return false;
    FitOnScreen(widget);
    // Texts and pages applied at the first show can still grow the window's minimum.
    QTimer::singleShot(0, widget, [guard = QPointer<QWidget>(widget)] {
      if (guard && guard->isVisible()) FitOnScreen(guard);
    });
    return false;
  }
};

}  // namespace

void FitOnScreen(QWidget* window) {
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  const QScreen* screen = parent && parent->isVisible() ? parent->screen() : window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect fitted = FitInto(window->geometry(), FrameOf(window), window->minimumSize(),
                               screen->availableGeometry());
  // A window that nobody placed is left to the window manager to place; only its size is cut.
  if (!window->testAttribute(Qt::WA_Moved)) {
    if (fitted.size() != window->size()) window->resize(fitted.size());
  } else if (fitted != window->geometry()) {
    window->setGeometry(fitted);
  }
}

void KeepWindowsOnScreen() {
  static QPointer<ScreenKeeper> keeper;
  if (keeper || !qApp) return;
  keeper = new ScreenKeeper(qApp);
  qApp->installEventFilter(keeper);
}

}  // namespace window
