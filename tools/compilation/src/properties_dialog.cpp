/*
 * Shows the properties of one entry, or the totals of several, and writes back the two values that
 * can be edited: the priority and the hidden flag. The constructors only read the entries and fill
 * the widgets; nothing changes until the caller hands entries to Apply. Labels, captions and
 * priority names are registered in a text table as callbacks, which LayOut applies once the whole
 * window is built.
 */
#include "compilation/properties_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "compilation/folder_list_model.h"

namespace compilation {
namespace {

// The cursor goes to position 0 because a new line edit leaves it behind the text, so a long path
// would show its tail instead of its start.
QLineEdit* ReadOnly(QWidget* parent, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setReadOnly(true);
  edit->setCursorPosition(0);
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 48);
  return edit;
}

// The label starts empty and gets its text from the table later. The buddy makes the mnemonic in
// that text ("&Name:") move the focus to the field.
QLabel* Buddy(QWidget* parent, QWidget* buddy) {
  auto* label = new QLabel(parent);
  label->setBuddy(buddy);
  return label;
}

// The callbacks hold plain pointers to buttons that the box owns, and the dialog owns the box, so
// the table must not be applied once the dialog is gone.
QDialogButtonBox* OkCancel(QDialog* dialog, framework::TextTable& texts) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
  ok->setDefault(true);
  texts.Add("Buttons", "OK", "OK", [ok](const QString& t) { ok->setText(t); })
      .Add("Buttons", "Cancel", "Cancel", [cancel](const QString& t) { cancel->setText(t); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// One line of the form: the key in the "Properties" section, the English text with its mnemonic,
// and the widget beside the label.
struct Row {
  const char* key;
  const char* english;
  QWidget* field;
};

// The window's form: an optional heading, each field with its label, the hidden box, and OK
// and Cancel; their texts go into `texts`, which is then applied.
void LayOut(QDialog* dialog, framework::TextTable& texts, QLabel* heading,
            std::initializer_list<Row> rows, QCheckBox* hidden) {
  auto* form = new QFormLayout;
  if (heading) form->addRow(heading);
  texts.Add("Properties", "Caption", "Properties",
            [dialog](const QString& t) { dialog->setWindowTitle(t); });
  for (const Row& row : rows) {
    QLabel* label = Buddy(dialog, row.field);
    form->addRow(label, row.field);
    // Captures the label and not the row, since the list of rows ends with the call while the
    // callback stays in the table.
    texts.Add("Properties", row.key, row.english, [label](const QString& t) { label->setText(t); });
  }
  // The empty label puts the box in the field column, in line with the fields above it.
  form->addRow(QString(), hidden);
  texts.Add("Properties", "Hidden", "&Hidden", [hidden](const QString& t) { hidden->setText(t); });
  auto* layout = new QVBoxLayout(dialog);
  layout->addLayout(form);
  layout->addWidget(OkCancel(dialog, texts));
  // Must stay behind OkCancel, which registers the last texts; the row labels are blank until this
  // runs.
  texts.Apply();
}

// Both arrays run in parallel, and their order must also match kPriorities: Apply uses the list's
// index directly as an index into it.
const char* const kPriorityKeys[] = {"VeryLow", "Low", "Normal", "High", "VeryHigh"};
const char* const kPriorityNames[] = {"Very Low", "Low", "Normal", "High", "Very High"};

}  // namespace

// The callbacks keep a reference to the list, so it must live as long as the table may be applied.
// Items are added before any callback runs, because setItemText changes only an item that exists.
void FillPriorityList(QComboBox& list, framework::TextTable& texts) {
  for (int i = 0; i < 5; ++i) {
    list.addItem(QString::fromLatin1(kPriorityNames[i]));
    texts.Add("Properties", kPriorityKeys[i], kPriorityNames[i],
              [&list, i](const QString& t) { list.setItemText(i, t); });
  }
}

PropertiesDialog::PropertiesDialog(const Entry& entry, const QString& typeName, const Words& words,
                                   QWidget* parent)
    : QDialog(parent) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // A folder's size is the total of what lies inside it; a file has its own.
  const int64_t bytes = entry.folder ? entry.inside.bytes : entry.size;
  name_ = ReadOnly(this, entry.name);
  // A folder's place in the compilation, which is its source.
  source_ = ReadOnly(
      this, entry.folder ? CompilationTree::Shown(CompilationTree::PathOf(entry)) : entry.source);
  size_ = ReadOnly(this, SizeInWords(bytes, words));
  type_ = ReadOnly(this, typeName);
  modified_ = ReadOnly(this, FolderListModel::DisplayDate(entry.date));
  hidden_ = new QCheckBox(this);
  hidden_->setChecked(entry.hidden);
  priority_ = new QComboBox(this);
  // Filling comes before choosing: an empty combo box selects the first item it is given, which
  // would replace an earlier choice of none.
  FillPriorityList(*priority_, texts_);
  // A value from elsewhere that is none of the five shows no choice and stays unless one is made.
  priority_->setCurrentIndex(PriorityPosition(entry.priority));
  priority_->setPlaceholderText(QStringLiteral("-"));

  LayOut(this, texts_, nullptr,
         {{"Name", "&Name:", name_},
          {"Source", "&Source:", source_},
          {"Size", "Si&ze:", size_},
          {"Type", "&Type:", type_},
          {"Modified", "&Modified:", modified_},
          {"Priority", "&Priority:", priority_}},
         hidden_);
  priority_->setFocus();
}

QString PropertiesDialog::SourceText() const { return source_->text(); }

// With no priority chosen the index is -1 and the entry keeps its value. The hidden flag is
// written in either case.
void PropertiesDialog::Apply(Entry& entry) const {
  if (priority_->currentIndex() >= 0) entry.priority = kPriorities[priority_->currentIndex()];
  entry.hidden = hidden_->isChecked();
}

// Hides the two editable rows with their labels. Apply still reads both widgets, which then hold
// what the constructor took from the entry. The focus moves because the constructor gave it to the
// priority list, now hidden.
void PropertiesDialog::ShowFileOnly() {
  if (auto* form = findChild<QFormLayout*>()) {
    form->setRowVisible(priority_, false);
    form->setRowVisible(hidden_, false);
  }
  name_->setFocus();
}

MultiPropertiesDialog::MultiPropertiesDialog(const std::vector<Entry*>& entries, const Words& words,
                                             QWidget* parent)
    : QDialog(parent) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  int64_t files = 0, folders = 0, bytes = 0;
  // Each entry clears one of these flags, so both false means a mixed selection, and both true an
  // empty one.
  bool allHidden = true, noneHidden = true;
  int priority = entries.empty() ? 0 : entries.front()->priority;
  bool samePriority = true;
  for (const Entry* entry : entries) {
    if (entry->folder) {
      // A selected folder counts itself as well: one with 2 folders and 5 files inside, selected
      // beside a single file, gives 3 folders and 6 files.
      folders += 1 + entry->inside.folders;
      files += entry->inside.files;
      bytes += entry->inside.bytes;
    } else {
      files += 1;
      bytes += entry->size;
    }
    (entry->hidden ? noneHidden : allHidden) = false;
    samePriority = samePriority && entry->priority == priority;
  }
  const QLocale locale;
  selection_ = new QLabel(
      words.selected + QLatin1Char(' ') + locale.toString(qulonglong(entries.size())), this);
  files_ = ReadOnly(this, locale.toString(qlonglong(files)));
  folders_ = ReadOnly(this, locale.toString(qlonglong(folders)));
  // Whole megabytes of 1024 * 1024 bytes, rounded: 700,000 bytes show as 1, 400,000 as 0.
  size_ = ReadOnly(this, locale.toString(static_cast<double>(bytes) / (1024 * 1024), 'f', 0) +
                             QLatin1Char(' ') + words.mb);
  hidden_ = new QCheckBox(this);
  // Only a mixed selection gets the third state, which stands for "leave each as it is". Otherwise
  // the box has two states, and Apply writes the flag to each entry.
  if (!allHidden && !noneHidden) {
    hidden_->setTristate(true);
    hidden_->setCheckState(Qt::PartiallyChecked);
  } else {
    hidden_->setChecked(allHidden && !entries.empty());
  }
  priority_ = new QComboBox(this);
  FillPriorityList(*priority_, texts_);
  const int position = samePriority ? PriorityPosition(priority) : -1;
  priority_->setCurrentIndex(position);  // none chosen: each keeps its own
  priority_->setPlaceholderText(QStringLiteral("-"));

  LayOut(this, texts_, selection_,
         {{"Files", "&Files:", files_},
          {"Folders", "F&olders:", folders_},
          {"Size", "Si&ze:", size_},
          {"Priority", "&Priority:", priority_}},
         hidden_);
  priority_->setFocus();
}

QString MultiPropertiesDialog::FilesText() const { return files_->text(); }
QString MultiPropertiesDialog::FoldersText() const { return folders_->text(); }
QString MultiPropertiesDialog::SizeText() const { return size_->text(); }

// Writes only what is settled: with no priority chosen and the box partially checked, no entry
// changes.
void MultiPropertiesDialog::Apply(const std::vector<Entry*>& entries) const {
  const int position = priority_->currentIndex();
  const Qt::CheckState hidden = hidden_->checkState();
  for (Entry* entry : entries) {
    if (position >= 0) entry->priority = kPriorities[position];
    if (hidden != Qt::PartiallyChecked) entry->hidden = hidden == Qt::Checked;
  }
}

}  // namespace compilation
