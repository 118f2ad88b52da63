/*
 * Creates the log control and adds lines to it, taking each line's colour from the control's
 * palette at the moment of appending, so lines already written keep the colour they got.
 */
#include "coloured_log.h"

#include <QColor>
#include <QPalette>
#include <QScrollBar>
#include <QTextEdit>

namespace discbrowser {

QTextEdit* NewLogView() {
  auto* log = new QTextEdit;
  log->setReadOnly(true);
  log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return log;
}

void AppendLine(QTextEdit& log, const QString& line, framework::LogKind kind) {
  const QColor text = log.palette().color(QPalette::Text);
  // A background lightness below 128, on Qt's scale of 0 to 255, counts as a dark theme.
  const bool dark = log.palette().color(QPalette::Base).lightness() < 128;
  const uint32_t colour = framework::ToolLog::Colour(kind, dark, text.rgb() & 0xFFFFFF);
  log.setTextColor(QColor::fromRgb(colour));
  log.append(line);
  log.verticalScrollBar()->setValue(log.verticalScrollBar()->maximum());
}

}  // namespace discbrowser
