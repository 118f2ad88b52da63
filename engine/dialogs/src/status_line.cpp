#include "dialogs/status_line.h"

#include <QFontMetrics>

#include "dialogs/localizer.h"

namespace dialogs {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("status"));
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Room for both lines from the start, so that the window keeps its size as messages change.
  setMinimumHeight(fontMetrics().lineSpacing() * 2 + contentsMargins().top() +
                   contentsMargins().bottom());
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void StatusLine::SetMessage(const QString& message) {
  message_ = StatusLineText(message);
  QString shown = message_;
  // A label breaks at "\n" alone; a lone "\r" would show as a box.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  setText(shown);
}

}  // namespace dialogs
