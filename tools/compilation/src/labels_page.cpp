/*
 * Builds the form for the disc name and the volume texts, and copies their values in and out of
 * the project's data. Captions are registered with a text table, whose callbacks set them on the
 * widgets. Links below the disc name insert placeholders at its caret; since using a link takes
 * the focus away, an event filter saves the caret first and the insertion restores it.
 */
#include "compilation/labels_page.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <utility>

namespace compilation {
namespace {

struct Macro {
  const char *key, *english, *macro;
};
constexpr Macro kMacros[] = {{"Time", "Time", "%time%"},
                             {"Day", "Day", "%dd%"},
                             {"Month", "Month", "%mm%"},
                             {"Year", "Year", "%yyyy%"},
                             {"DiscNumber", "Disc number", "%disc%"}};

// The callbacks passed here hold bare widget pointers, so the table must not apply its texts once
// the page is gone.
void AddText(framework::TextTable& texts, const char* section, const char* key, const char* english,
             std::function<void(const QString&)> apply) {
  texts.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
            std::move(apply));
}

// A row of `form` for `field` whose label's text comes from the table.
void AddRow(framework::TextTable& texts, QFormLayout* form, QWidget* field, const char* section,
            const char* key, const char* english) {
  auto* label = new QLabel;
  label->setBuddy(field);
  form->addRow(label, field);
  AddText(texts, section, key, english, [label](const QString& text) { label->setText(text); });
}

}  // namespace

LabelsPage::LabelsPage(framework::TextTable& texts, QWidget* parent) : QWidget(parent) {
  auto* form = new QFormLayout(this);
  discName_ = new QLineEdit;
  discName_->setMaxLength(kDiscNameLength);
  discName_->installEventFilter(this);
  AddRow(texts, form, discName_, "Captions2", "DiscName1", "Disc name:");
  // The macros: links that insert their placeholder, reachable with Tab and Enter too. Their
  // blue is the theme's link colour where the background is dark.
  const QPalette colours = palette();
  // A window lightness below 128 of 255 counts as dark; the theme's link colour is then made 40
  // percent brighter.
  const QString colour = colours.color(QPalette::Window).lightness() < 128
                             ? colours.color(QPalette::Link).lighter(140).name()
                             : QStringLiteral("#0066CC");
  auto* macros = new QHBoxLayout;
  for (const Macro& m : kMacros) {
    auto* link = new QLabel;
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setFocusPolicy(Qt::StrongFocus);
    link->setCursor(Qt::PointingHandCursor);
    const QString placeholder = QString::fromLatin1(m.macro);
    connect(link, &QLabel::linkActivated, this,
            [this, placeholder](const QString&) { InsertMacro(placeholder); });
    macros->addWidget(link);
    // The text is escaped because it goes into markup: a translation with & or < would otherwise
    // be read as a tag or an entity.
    AddText(texts, "v15.5", m.key, m.english, [link, colour](const QString& t) {
      link->setText(
          QStringLiteral("<a href=\"#\" style=\"color:%1\">%2</a>").arg(colour, t.toHtmlEscaped()));
    });
  }
  macros->addStretch();
  form->addRow(QString(), macros);
  // Field i belongs to kVolumeTexts[i]. Show and Take rely on the same pairing.
  for (size_t i = 0; i < kVolumeTexts.size(); ++i) {
    const VolumeText& row = kVolumeTexts[i];
    volume_[i] = new QLineEdit;
    volume_[i]->setMaxLength(row.length);
    AddRow(texts, form, volume_[i], row.section, row.labelKey, row.english);
  }
}

bool LabelsPage::eventFilter(QObject* watched, QEvent* event) {
  // Seen before the edit drops its selection on losing the focus.
  if (watched == discName_ && event->type() == QEvent::FocusOut) {
    // Without a selection the start is -1 and the length 0, and the insertion then falls back to
    // the plain caret position.
    left_ = Caret{discName_->cursorPosition(), discName_->selectionStart(),
                  int(discName_->selectedText().size())};
  } else if (watched == discName_ && event->type() == QEvent::FocusIn) {
    left_.reset();
  }
  return QWidget::eventFilter(watched, event);
}

// The saved caret is dropped because it belongs to the text being replaced. A value longer than
// its field's limit is cut by the edit, and Take then returns the cut text.
void LabelsPage::Show(const VolumeTexts& volume, const QString& discLabel) {
  left_.reset();
  discName_->setText(discLabel);
  for (size_t i = 0; i < kVolumeTexts.size(); ++i)
    volume_[i]->setText(volume.*kVolumeTexts[i].text);
}

void LabelsPage::Take(VolumeTexts& volume, QString& discLabel) const {
  discLabel = discName_->text();
  for (size_t i = 0; i < kVolumeTexts.size(); ++i)
    volume.*kVolumeTexts[i].text = volume_[i]->text();
}

// Inserting replaces a selection. With "Disc_1" and its "1" selected, the saved start is 5 and the
// length 1, and the %disc% link gives "Disc_%disc%".
void LabelsPage::InsertMacro(const QString& macro) {
  // The saved caret is used up here whatever happens next. If the edit still has the focus, its
  // own caret is the current one and is left alone.
  if (const auto left = std::exchange(left_, std::nullopt); left && !discName_->hasFocus()) {
    if (left->selectionStart >= 0 && left->selectionLength > 0) {
      discName_->setSelection(left->selectionStart, left->selectionLength);
    } else {
      discName_->setCursorPosition(left->position);
    }
  }
  discName_->insert(macro);
  discName_->setFocus();
}

}  // namespace compilation
