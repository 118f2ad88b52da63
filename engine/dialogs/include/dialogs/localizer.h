#pragma once
// The dialogs' own texts: a control's text of the form "...##key##..." is replaced as a whole by
// the engine's text for that key, and a status line always shows its message on its second
// line.
#include <QString>
#include <cstdint>

class QWidget;

namespace dialogs {

class EngineLink;

inline constexpr int32_t kTextUnknown = 700;

// The text id of a key ("Laufwerk" gives 732), exactly and with case; kTextUnknown for any
// other key.
int32_t KeyTextId(const QString& key);

// The text a control shows for `text`: unchanged unless it holds a key between two "##", else
// the engine's text of that key.
QString Localize(const QString& text, const EngineLink& engine);

// Localizes the window's title and the text of every control in it that has one (labels,
// buttons, check boxes, group boxes, tab titles).
void LocalizeTree(QWidget* window, const EngineLink& engine);

// A status line's text: a message without a line break gets one in front, so that it stands on
// the second of the status control's two lines.
QString StatusLineText(const QString& message);

}  // namespace dialogs
