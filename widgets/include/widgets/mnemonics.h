#pragma once
// One Alt letter for each control that a window shows at once.
#include <QChar>
#include <QString>
#include <vector>

class QWidget;

namespace widgets {

// Gives each button and each label of a field, below `window`, a mnemonic where its text has
// none: the first letter of the text that no other control shown beside it, nor a menu of the
// window's menu bar, uses. The controls of each of `pages` (the pages of a tab widget, one shown
// at a time) are shown only with those outside the pages, so letters are unique among those and
// within each page.
void AssignMnemonics(QWidget* window, const std::vector<QWidget*>& pages = {});

// Gives each button and each label of a field below `part` a mnemonic where its text has none,
// as AssignMnemonics does: a letter that neither a menu of its window's menu bar nor another
// control of the part uses. For a part that several windows share, whose letters must stay
// clear of each window's menus.
void AssignPartMnemonics(QWidget* part);

// The letter a text marks with "&" (lower case; "&&" is a plain "&"); a null character for none.
QChar MnemonicLetter(const QString& text);

}  // namespace widgets
