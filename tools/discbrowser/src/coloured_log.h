#pragma once
// A read-only text control as the extraction and verify windows keep their logs: one line at a
// time in the colour of its kind, readable in light and dark themes, scrolled to the newest.
#include <QString>

#include "framework/tool_log.h"

class QTextEdit;

namespace discbrowser {

QTextEdit* NewLogView();
void AppendLine(QTextEdit& log, const QString& line, framework::LogKind kind);

}  // namespace discbrowser
