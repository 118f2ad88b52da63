#pragma once
// What the tools' options dialogs are made of alike: the texts of a dialog's table, the tables
// of check boxes and the switches they edit, the row of Default, OK and Cancel, and the save
// that OK ends with.
#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "framework/language.h"

class QAbstractButton;
class QDialog;
class QHBoxLayout;
class QLabel;
class QTabWidget;
class QPushButton;
class QWidget;

namespace framework {
class Settings;
}

namespace window {

using TextSink = std::function<void(const QString&)>;

// Adds to `texts` the text of `key` in `section`, `english` where the language has none.
void AddText(framework::TextTable& texts, const char* section, const char* key, const char* english,
             TextSink apply);

// A row of `form`: `field` with a label whose text is `key` in `section`; the label.
QLabel* AddFormRow(QFormLayout& form, QWidget* field, framework::TextTable& texts,
                   const char* section, const char* key, const char* english);

// A check box of a dialog and the switch of the settings it edits, with its text.
template <class Dialog, class Values>
struct CheckRow {
  QCheckBox* Dialog::*box;
  bool Values::*value;
  const char *section, *key, *english;
};

// Makes the check boxes of `rows`, each given to `place`, with their texts in `texts`.
template <class Dialog, class Values, std::size_t N, class Place>
void MakeChecks(const CheckRow<Dialog, Values> (&rows)[N], Dialog& dialog,
                framework::TextTable& texts, const Place& place) {
  for (const auto& row : rows) {
    QCheckBox* box = dialog.*row.box = new QCheckBox;
    place(box);
    AddText(texts, row.section, row.key, row.english, [box](const QString& t) { box->setText(t); });
  }
}
// The check boxes of `rows`, one under another in `layout`.
template <class Dialog, class Values, std::size_t N>
void AddChecks(const CheckRow<Dialog, Values> (&rows)[N], Dialog& dialog, QBoxLayout& layout,
               framework::TextTable& texts) {
  MakeChecks(rows, dialog, texts, [&layout](QCheckBox* box) { layout.addWidget(box); });
}
// The same, each box a row of its own in `form`.
template <class Dialog, class Values, std::size_t N>
void AddChecks(const CheckRow<Dialog, Values> (&rows)[N], Dialog& dialog, QFormLayout& form,
               framework::TextTable& texts) {
  MakeChecks(rows, dialog, texts, [&form](QCheckBox* box) { form.addRow(box); });
}

// The boxes of `rows` show the switches of `values`.
template <class Dialog, class Values, std::size_t N>
void ShowChecks(const CheckRow<Dialog, Values> (&rows)[N], const Dialog& dialog,
                const Values& values) {
  for (const auto& row : rows) (dialog.*row.box)->setChecked(values.*row.value);
}
// The switches of `values` take what the boxes of `rows` show.
template <class Dialog, class Values, std::size_t N>
void TakeChecks(const CheckRow<Dialog, Values> (&rows)[N], const Dialog& dialog, Values& values) {
  for (const auto& row : rows) values.*row.value = (dialog.*row.box)->isChecked();
}

// The Default, OK and Cancel buttons of an options dialog in `row`, with their texts in
// `texts`: OK is the default button and accepts, Cancel rejects, Default is the dialog's to
// connect. Default stands right-aligned before OK (First) or after Cancel (Last), or apart at
// the row's start with OK and Cancel where the platform puts a dialog's buttons (Apart); there
// OK becomes the default as the dialog is shown, and takes the focus if no control has it.
// `caption` writes a button's text; plain by default.
enum class DefaultPlace { First, Last, Apart };
struct OptionsButtons {
  QPushButton *defaults, *ok, *cancel;
  QHBoxLayout* row;
};
OptionsButtons MakeOptionsButtons(QDialog& dialog, framework::TextTable& texts, DefaultPlace place,
                                  const std::function<TextSink(QAbstractButton*)>& caption = {});

// The text of `page`'s tab in `pages`, wherever the page stands (a page not shown keeps it).
TextSink TabTextInto(QTabWidget* pages, QWidget* page);

// Lays out a dialog of tabbed `pages` over its row of buttons (MakeOptionsButtons), applies
// its texts and gives its controls their Alt letters, each of `tabs` a page of its own; the
// buttons.
OptionsButtons LayOutTabbedOptions(QDialog& dialog, QTabWidget* pages, framework::TextTable& texts,
                                   DefaultPlace place, const std::vector<QWidget*>& tabs);

// A warning box over `parent` with the suite's caption: where a dialog tells a failed save.
TextSink WarningBox(QWidget* parent);

// Writes the shared settings `store`, which the dialog has given its values; a failure is told
// to `tell` with the file's path.
void SaveOrTell(framework::Settings& store, const TextSink& tell);

}  // namespace window
