#include "widgets/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace widgets {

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

// The frame as the window manager drew it once the window is shown, and never less than the
// reserve: the extents a window manager reports can come late, or leave out a shadow.
QMargins FrameOf(const QWidget* window) {
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  return QMargins(std::max(inner.left() - outer.left(), kFrameReserve.left()),
                  std::max(inner.top() - outer.top(), kFrameReserve.top()),
                  std::max(outer.right() - inner.right(), kFrameReserve.right()),
                  std::max(outer.bottom() - inner.bottom(), kFrameReserve.bottom()));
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
  const QRect usable = screen->availableGeometry();
  const QMargins frame = FrameOf(window);
  QRect fitted = FitInto(window->geometry(), frame, window->minimumSize(), usable);
  if (!window->testAttribute(Qt::WA_Moved)) {
    // A window that nobody placed and that fits is left to the window manager to place. One cut
    // to the area is centred on it: placed by the window manager, it could hang off the bottom.
    if (fitted.size() == window->size()) return;
    fitted.moveCenter(usable.marginsRemoved(frame).center());
    fitted = FitInto(fitted, frame, window->minimumSize(), usable);
  }
  if (fitted != window->geometry()) window->setGeometry(fitted);
}

void KeepWindowsOnScreen() {
  static QPointer<ScreenKeeper> keeper;
  if (keeper || !qApp) return;
  keeper = new ScreenKeeper(qApp);
  qApp->installEventFilter(keeper);
}

void KeepOnScreen(QWidget* window) { window->installEventFilter(new ScreenKeeper(window)); }

}  // namespace widgets
