/*
 * Shows the copy settings on two tabs, burning and reading, and writes them back when the user
 * presses OK. The constructor builds the widgets, registers a text sink for each caption and ends
 * by filling the fields through Show, which the defaults button uses too. Until accept runs, edits
 * live in the widgets alone, so leaving by Cancel changes neither settings_ nor the store. accept
 * checks both pages first, then builds a new ReplicorSettings, saves it and closes the dialog.
 */
#include "options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/settings.h"
#include "framework/tool_context.h"
#include "recorder/drive_panel.h"
#include "recorder/read_options.h"
#include "window/options_parts.h"
#include "window/tool_window.h"

namespace replicor {
namespace {

// The size test keeps the root: "/" stays "/", while "/tmp//" becomes "/tmp".
QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

}  // namespace

// The widgets are created without a parent; the layouts and the tab widget adopt them, so Qt
// deletes them together with the dialog.
OptionsDialog::OptionsDialog(const ReplicorSettings& settings, framework::Settings& store,
                             QString defaultFolder, QWidget* parent)
    : QDialog(parent),
      eject(new QCheckBox),
      burnProof(new QCheckBox),
      opc(new QCheckBox),
      direct(new QCheckBox),
      readMode(new QComboBox),
      copies(new QSpinBox),
      tempFolder(new QLineEdit),
      browse(new QPushButton(QStringLiteral("..."))),
      readPage(new recorder::ReadOptionsPage(ReplicorSettings::kReadParts)),
      settings_(settings),
      store_(store),
      defaultFolder_(std::move(defaultFolder)),
      pages_(new QTabWidget),
      readModeLabel_(new QLabel),
      copiesLabel_(new QLabel),
      tempLabel_(new QLabel) {
  messageSink_ = window::WarningBox(this);
  // browseTitle_ is read when the folder is asked for, not here, so the title set by the texts
  // further down is the one shown.
  chooseFolder_ = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(this, browseTitle_, start);
  };

  // The order of the items is the stored value: Show and accept use the index as readMode, and
  // ReadModeOf reads 0 as user data, 1 as raw and 2 as raw with sub-channel. A new mode goes at
  // the end.
  readMode->addItems({QStringLiteral("ISO Mode"), QStringLiteral("RAW Mode"),
                      QStringLiteral("RAW + Sub Channel")});
  copies->setRange(1, ReplicorSettings::kMaxCopies);
  tempFolder->setReadOnly(true);
  tempFolder->setMinimumWidth(tempFolder->fontMetrics().averageCharWidth() * 32);
  // Push buttons in a dialog are auto-default, so without this Enter could open the folder prompt
  // instead of confirming the dialog.
  browse->setAutoDefault(false);
  browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) * 3);

  auto* burnPage = new QWidget;
  auto* burn = new QVBoxLayout(burnPage);
  burn->addWidget(eject);
  burn->addWidget(burnProof);
  burn->addWidget(opc);
  burn->addWidget(direct);
  auto* burnForm = new QFormLayout;
  burnForm->addRow(readModeLabel_, readMode);
  burnForm->addRow(copiesLabel_, copies);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(tempFolder, 1);
  folderRow->addWidget(browse);
  burnForm->addRow(tempLabel_, folderRow);
  readModeLabel_->setBuddy(readMode);
  copiesLabel_->setBuddy(copies);
  tempLabel_->setBuddy(browse);
  burn->addLayout(burnForm);
  burn->addStretch();

  // The tabs start untitled and get their titles by index, 0 for burning and 1 for reading. accept
  // turns to the same indexes, so a change of order must be made in all these places.
  pages_->addTab(burnPage, QString());
  pages_->addTab(readPage, QString());

  connect(browse, &QPushButton::clicked, this, &OptionsDialog::ChooseFolder);
  connect(direct, &QCheckBox::toggled, this, &OptionsDialog::UpdateEnabled);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  layout->addWidget(pages_);

  // The sinks capture the widget pointer by value, because they are kept in texts_ and outlive
  // this local lambda.
  const auto caption = [](QAbstractButton* b) -> window::TextSink {
    return [b](const QString& text) { b->setText(recorder::WithMnemonic(text)); };
  };
  // A caption's width is measured with room for rounding, so that a scaled font does not cut
  // its last letter.
  const auto label = [](QLabel* l) {
    return [l](const QString& text) {
      l->setText(recorder::WithMnemonic(text));
      l->setMinimumWidth(l->fontMetrics().horizontalAdvance(text + QStringLiteral("  ")));
    };
  };
  window::AddText(texts_, "v2.3.3", "Options", "Options",
                  [this](const QString& t) { setWindowTitle(t); });
  const window::OptionsButtons buttons =
      window::MakeOptionsButtons(*this, texts_, window::DefaultPlace::Apart, caption);
  buttons.ok->setDefault(true);
  connect(buttons.defaults, &QPushButton::clicked, this, &OptionsDialog::FillDefaults);
  layout->addLayout(buttons.row);
  window::AddText(texts_, "Settings", "Eject", "Eject disc after burn process is complete",
                  caption(eject));
  window::AddText(texts_, "Settings", "Buffer",
                  "Buffer underrun protection (BurnProof, JustLink etc.)", caption(burnProof));
  window::AddText(texts_, "v3.0", "UseOPC", "Use optimum power calibration (OPC)", caption(opc));
  window::AddText(texts_, "v4.0", "Direct", "D&irect copy (on the fly copying)", caption(direct));
  window::AddText(texts_, "v3.1.2", "ReadMode", "Read mode:", label(readModeLabel_));
  window::AddText(texts_, "v3.1.2", "TempFolder", "Temporary folder:", label(tempLabel_));
  window::AddText(texts_, "v3.1.2", "Specify", "Specify temporary folder",
                  [this](const QString& t) { browseTitle_ = t; });
  window::AddText(texts_, "v3.1.2", "Copies", "Number of copies:", label(copiesLabel_));
  window::AddText(texts_, "v3.1.2", "Read", "Read",
                  [this](const QString& t) { pages_->setTabText(1, t); });
  window::AddText(texts_, "Settings", "Burn", "Burn",
                  [this](const QString& t) { pages_->setTabText(0, t); });
  readPage->AddTexts(texts_);
  window::AddText(texts_, "Replicor", "BadCopies", "The number of copies must be from 1 to 99.",
                  [this](const QString& t) { badCopies_ = t; });
  window::AddText(texts_, "Replicor", "NotSaved", "The settings could not be saved.",
                  [this](const QString& t) { notSaved_ = t; });
  // Apply comes after the last AddText and before AssignMnemonics, which has to work on the
  // captions in their final wording.
  texts_.Apply();
  window::AssignMnemonics(this, {burnPage, readPage});
  Show(settings_);
}

void OptionsDialog::Show(const ReplicorSettings& s) {
  eject->setChecked(s.eject);
  burnProof->setChecked(s.burnProof);
  opc->setChecked(s.opc);
  direct->setChecked(s.direct);
  readMode->setCurrentIndex(s.readMode);
  // The spin box clamps to its range, so a stored 0 shows as 1.
  copies->setValue(s.copies);
  tempFolder->setText(s.tempFolder.trimmed().isEmpty() ? defaultFolder_ : s.tempFolder);
  readPage->Show(s.read);
  // toggled fires only when the check state changes, so a load that leaves the direct box as it
  // was would not refresh the read mode by itself.
  UpdateEnabled();
}

void OptionsDialog::UpdateEnabled() {
  // Disabling only greys the list out; accept still stores its index, so the choice is there again
  // when direct copy is switched back on.
  readMode->setEnabled(direct->isChecked());
  readModeLabel_->setEnabled(direct->isChecked());
}

void OptionsDialog::FillDefaults() {
  // Only the widgets take the defaults. They reach settings_ and the store if the user then
  // presses OK.
  ReplicorSettings defaults;
  defaults.tempFolder = defaultFolder_;
  Show(defaults);
}

void OptionsDialog::ChooseFolder() {
  const QString chosen = chooseFolder_(tempFolder->text());
  // A cancelled folder prompt returns an empty string, and the folder shown before stays.
  if (!chosen.isEmpty()) tempFolder->setText(WithoutTrailingSlash(chosen));
}

void OptionsDialog::accept() {
  // Every field is checked before anything is taken: a field without a valid value changes
  // nothing.
  if (!copies->hasAcceptableInput()) {
    // The page is turned before the focus is set, since a field on a hidden tab cannot show the
    // focus to the user.
    pages_->setCurrentIndex(0);
    copies->setFocus();
    messageSink_(badCopies_);
    return;
  }
  // No value means that the read page holds an invalid entry: the dialog stays open on that page
  // and nothing has been stored yet.
  const std::optional<recorder::ReadOptions> read = readPage->Values(settings_.read);
  if (!read) {
    pages_->setCurrentIndex(1);
    return;
  }
  // Starting from a copy of settings_ carries over any setting that has no widget here.
  ReplicorSettings s = settings_;
  s.direct = direct->isChecked();
  s.readMode = readMode->currentIndex();
  s.burnProof = burnProof->isChecked();
  s.eject = eject->isChecked();
  s.copies = copies->value();
  s.opc = opc->isChecked();
  // This reverses what Show does with an empty setting: it displays defaultFolder_, and the
  // unchanged text goes back as empty. Any other folder is stored as it is displayed.
  const QString folder = tempFolder->text();
  // The suite's own folder stays the setting's default rather than a stored path.
  s.tempFolder = folder == defaultFolder_ ? QString() : folder;
  s.read = *read;
  // A failed save warns but does not hold the dialog open: settings_ takes the new values and the
  // dialog closes as accepted.
  if (!s.Save(store_)) messageSink_(notSaved_);
  settings_ = s;
  QDialog::accept();
}

}  // namespace replicor
