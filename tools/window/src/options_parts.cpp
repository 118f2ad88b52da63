/*
 * Supplies the shared parts of the tools' options dialogs: form rows, the Default, OK and Cancel
 * buttons, tab captions, and the warning for settings that cannot be saved. Captions are not set
 * directly but registered in a text table as sinks, and appear once the table is applied.
 * LayOutTabbedOptions joins the parts for a tabbed dialog and does that apply itself.
 */
#include "window/options_parts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/settings.h"
#include "framework/tool_context.h"
#include "window/tool_window.h"

namespace window {

// The literals are read as Latin-1, so a UTF-8 character beyond ASCII in `english` would come out
// as several wrong ones.
void AddText(framework::TextTable& texts, const char* section, const char* key, const char* english,
             TextSink apply) {
  texts.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
            std::move(apply));
}

QLabel* AddFormRow(QFormLayout& form, QWidget* field, framework::TextTable& texts,
                   const char* section, const char* key, const char* english) {
  auto* label = new QLabel;
  // With the buddy set, the Alt letter in the label's text moves the focus to `field`.
  label->setBuddy(field);
  form.addRow(label, field);
  // The sink holds the bare label pointer, so the table must not be applied after the form's
  // widgets are gone.
  AddText(texts, section, key, english, [label](const QString& t) { label->setText(t); });
  return label;
}

OptionsButtons MakeOptionsButtons(QDialog& dialog, framework::TextTable& texts, DefaultPlace place,
                                  const std::function<TextSink(QAbstractButton*)>& caption) {
  // The row has no parent yet: the caller must add it to the dialog's layout, which then adopts
  // the buttons.
  OptionsButtons buttons{nullptr, nullptr, nullptr, new QHBoxLayout};
  if (place == DefaultPlace::Apart) {
    // The platform's button box: its order, and the icons its style gives OK and Cancel.
    auto* box = new QDialogButtonBox;
    buttons.ok = box->addButton(QDialogButtonBox::Ok);
    buttons.cancel = box->addButton(QDialogButtonBox::Cancel);
    buttons.defaults = box->addButton(QString(), QDialogButtonBox::ResetRole);
    buttons.row->addWidget(box);
  } else {
    buttons.defaults = new QPushButton;
    buttons.ok = new QPushButton;
    buttons.cancel = new QPushButton;
    buttons.row->addStretch();
    // First gives Default, OK, Cancel and Last gives OK, Cancel, Default, both pushed to the right
    // by the stretch.
    if (place == DefaultPlace::First) buttons.row->addWidget(buttons.defaults);
    buttons.row->addWidget(buttons.ok);
    buttons.row->addWidget(buttons.cancel);
    if (place == DefaultPlace::Last) buttons.row->addWidget(buttons.defaults);
  }
  // The button box makes OK the default as it is shown, and gives it the focus unless a
  // control of the dialog has it already.
  if (place != DefaultPlace::Apart) buttons.ok->setDefault(true);
  // Only OK and Cancel are wired here. What Default resets is the dialog's own matter, so the
  // caller connects `defaults`.
  QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  const auto into = [&caption](QAbstractButton* button) -> TextSink {
    if (caption) return caption(button);
    return [button](const QString& t) { button->setText(t); };
  };
  AddText(texts, "v2.3.3", "Default", "Default", into(buttons.defaults));
  AddText(texts, "Buttons", "OK", "OK", into(buttons.ok));
  AddText(texts, "Buttons", "Cancel", "Cancel", into(buttons.cancel));
  return buttons;
}

TextSink TabTextInto(QTabWidget* pages, QWidget* page) {
  // The index is looked up at each apply, so the caption still finds its page after tabs were
  // inserted or moved.
  return [pages, page](const QString& t) { pages->setTabText(pages->indexOf(page), t); };
}

OptionsButtons LayOutTabbedOptions(QDialog& dialog, QTabWidget* pages, framework::TextTable& texts,
                                   DefaultPlace place, const std::vector<QWidget*>& tabs) {
  const OptionsButtons buttons = MakeOptionsButtons(dialog, texts, place);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(pages);
  layout->addLayout(buttons.row);
  // The letters are chosen from the captions, so the texts go in first. Texts that the caller adds
  // after this call are not covered by this apply.
  texts.Apply();
  AssignMnemonics(&dialog, tabs);
  return buttons;
}

TextSink WarningBox(QWidget* parent) {
  return [parent](const QString& text) {
    QMessageBox::warning(parent, QString::fromLatin1(framework::kSuiteName), text);
  };
}

void SaveOrTell(framework::Settings& store, const TextSink& tell) {
  if (store.Save()) return;
  // The two-argument arg() fills both places in one pass, so a "%1" inside the path stays as it
  // is.
  tell(QStringLiteral("%1: %2").arg(
      framework::GetLangText(QStringLiteral("Messages"), QStringLiteral("NotSaved"),
                             QStringLiteral("The settings could not be saved")),
      store.Path()));
}

}  // namespace window
