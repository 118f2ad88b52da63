/*
 * Adds the missing "&" marks to button and label texts so that Alt letters do not clash. Letters
 * already taken gather in one lower-case string, which starts with those of the menu bar and grows
 * as controls are marked. Controls outside the pages go first, and each page then continues from a
 * copy of that string.
 */
#include "widgets/mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace widgets {

namespace {

// The controls that a mnemonic reaches: buttons with a text, and labels that name a field.
std::vector<QWidget*> MnemonicControls(QWidget* below, const std::vector<QWidget*>& skip) {
  std::vector<QWidget*> controls;
  for (QWidget* widget : below->findChildren<QWidget*>()) {
    const bool skipped = std::any_of(skip.begin(), skip.end(), [widget](QWidget* page) {
      // isAncestorOf is false for the page itself, hence the separate comparison.
      return page == widget || page->isAncestorOf(widget);
    });
    if (skipped) continue;
    auto* label = qobject_cast<QLabel*>(widget);
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if ((label && label->buddy() && label->textFormat() != Qt::RichText) ||
        (button && !qobject_cast<QToolButton*>(widget))) {
      controls.push_back(widget);
    }
  }
  return controls;
}

QString TextOf(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  // The cast is unchecked: it relies on MnemonicControls letting through labels and abstract
  // buttons only.
  return static_cast<QAbstractButton*>(control)->text();
}

void SetTextOf(QWidget* control, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  } else {
    static_cast<QAbstractButton*>(control)->setText(text);
  }
}

// Alt and a menu's letter opens that menu wherever the focus is in the window.
QString MenuLetters(const QWidget* window) {
  QString letters;
  for (const QMenuBar* bar : window->findChildren<QMenuBar*>()) {
    for (const QAction* menu : bar->actions()) {
      const QChar letter = MnemonicLetter(menu->text());
      if (!letter.isNull()) letters += letter;
    }
  }
  return letters;
}

// The first pass keeps the letters that texts mark themselves; the second marks the others.
void MarkControls(const std::vector<QWidget*>& controls, QString& used) {
  // All marks are gathered before any is added, or an early control could take a letter that a
  // later text marks itself.
  for (QWidget* control : controls) {
    const QChar marked = MnemonicLetter(TextOf(control));
    if (!marked.isNull()) used += marked;
  }
  for (QWidget* control : controls) {
    const QString text = TextOf(control);
    if (!MnemonicLetter(text).isNull()) continue;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i].toLower();
      if (!c.isLetterOrNumber() || used.contains(c)) continue;
      used += c;
      // With "s" used, "Save" becomes "S&ave" and "a" is taken. A text whose letters are all used
      // stays unmarked.
      SetTextOf(control, text.left(i) + QLatin1Char('&') + text.mid(i));
      break;
    }
  }
}

}  // namespace

QChar MnemonicLetter(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) return text[i + 1].toLower();
    // Steps over both halves of "&&", so "A && &B" gives "b".
    ++i;
  }
  return {};
}

void AssignMnemonics(QWidget* window, const std::vector<QWidget*>& pages) {
  QString shared = MenuLetters(window);
  MarkControls(MnemonicControls(window, pages), shared);
  for (QWidget* page : pages) {
    // A fresh copy for each page lets two pages use the same letter.
    QString used = shared;
    MarkControls(MnemonicControls(page, {}), used);
  }
}

void AssignPartMnemonics(QWidget* part) {
  // The menus are those of the window that holds the part at the time of the call.
  QString used = MenuLetters(part->window());
  MarkControls(MnemonicControls(part, {}), used);
}

}  // namespace widgets
