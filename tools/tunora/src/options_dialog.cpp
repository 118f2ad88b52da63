#include "options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/settings.h"
#include "framework/tool_context.h"
#include "window/tool_window.h"

namespace tunora {
namespace {

using window::TextInto;

// The check boxes and the settings they edit, page by page.
struct CheckRow {
  QCheckBox* OptionsDialog::*box;
  bool TunoraSettings::*value;
  const char *section, *key, *english;
};
constexpr CheckRow kBurnChecks[] = {
    {&OptionsDialog::burnProof, &TunoraSettings::burnProof, "Settings", "Buffer",
     "Buffer underrun protection (BurnProof, JustLink etc.)"},
    {&OptionsDialog::eject, &TunoraSettings::eject, "Settings", "Eject",
     "Eject disc after burn process is complete"},
    {&OptionsDialog::lowest, &TunoraSettings::lowSpeed, "v7.1", "LowSpeed",
     "Use lowest write speed"},
    {&OptionsDialog::opc, &TunoraSettings::opc, "v3.0", "UseOPC",
     "Use optimum power calibration (OPC)"},
};
constexpr CheckRow kAudioChecks[] = {
    {&OptionsDialog::cdText, &TunoraSettings::cdText, "v4.0", "WriteOnCD", "Write CD-Text"},
    {&OptionsDialog::unicode, &TunoraSettings::unicode, "v4.0", "Unicode",
     "Allow Unicode characters in CD-Text"},
    {&OptionsDialog::fileName, &TunoraSettings::fileName, "v12.4", "CDText",
     "Use file name as track CD-Text"},
};

}  // namespace

OptionsDialog::OptionsDialog(const TunoraSettings& settings, framework::Settings& store,
                             QWidget* parent)
    : QDialog(parent), settings_(settings), store_(store), pages_(new QTabWidget) {
  messageSink_ = [this](const QString& text) {
    QMessageBox::warning(this, QString::fromLatin1(framework::kSuiteName), text);
  };
  AddText("v2.3.3", "Options", "Options", TextInto(this));
  QWidget* burn = MakeBurnPage();
  QWidget* audio = MakeAudioPage();
  pages_->addTab(burn, QString());
  pages_->addTab(audio, QString());
  const auto tabText = [this](QWidget* page) {
    return [this, page](const QString& t) { pages_->setTabText(pages_->indexOf(page), t); };
  };
  AddText("Settings", "Burn", "Burn", tabText(burn));
  AddText("v2.3.0", "Audio", "Audio", tabText(audio));

  const window::OptionsButtons buttons =
      window::MakeOptionsButtons(*this, texts_, window::DefaultPlace::Last);
  defaultButton = buttons.defaults;
  okButton = buttons.ok;
  connect(defaultButton, &QPushButton::clicked, this, &OptionsDialog::FillDefaults);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(buttons.row);
  texts_.Apply();
  window::AssignMnemonics(this, {burn, audio});
  Show(settings_);
  resize(sizeHint().expandedTo(QSize(480, 340)));
}

void OptionsDialog::AddText(const char* section, const char* key, const char* english,
                            std::function<void(const QString&)> apply) {
  texts_.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
             std::move(apply));
}

QSpinBox* OptionsDialog::AddNumber(QFormLayout& form, int minimum, int maximum, const char* section,
                                   const char* key, const char* english) {
  auto* field = new QSpinBox;
  field->setRange(minimum, maximum);
  auto* label = new QLabel;
  label->setBuddy(field);
  form.addRow(label, field);
  AddText(section, key, english, TextInto(label));
  return field;
}

QWidget* OptionsDialog::MakeBurnPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  method = new QComboBox;
  // The engine's names of the write methods: not translated.
  method->addItems({QStringLiteral("Track-at-once"), QStringLiteral("Disc-at-once"),
                    QStringLiteral("Disc-at-once /96")});
  auto* methodLabel = new QLabel;
  methodLabel->setBuddy(method);
  form->addRow(methodLabel, method);
  AddText("v3.0", "WriteMethod", "Write method",
          [methodLabel](const QString& t) { methodLabel->setText(t + QLatin1Char(':')); });
  layout->addLayout(form);
  for (const CheckRow& row : kBurnChecks) {
    QCheckBox* box = this->*row.box = new QCheckBox;
    layout->addWidget(box);
    AddText(row.section, row.key, row.english, TextInto(box));
  }
  auto* numbers = new QFormLayout;
  cache = AddNumber(*numbers, 0, kMaxCacheMB, "v6.0", "CacheMB", "Cache size (MB):");
  copies = AddNumber(*numbers, 1, kMaxCopies, "v3.1.2", "Copies", "Number of copies:");
  layout->addLayout(numbers);
  layout->addStretch();
  return page;
}

QWidget* OptionsDialog::MakeAudioPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  for (const CheckRow& row : kAudioChecks) {
    QCheckBox* box = this->*row.box = new QCheckBox;
    layout->addWidget(box);
    AddText(row.section, row.key, row.english, TextInto(box));
  }
  auto* numbers = new QFormLayout;
  pause = AddNumber(*numbers, 0, kMaxPause, "v2.3.6", "Pause", "Pause (in seconds):");
  layout->addLayout(numbers);
  layout->addStretch();
  return page;
}

void OptionsDialog::Show(const TunoraSettings& given) {
  TunoraSettings s = given;
  s.Clamp();
  for (const CheckRow& row : kBurnChecks) (this->*row.box)->setChecked(s.*row.value);
  for (const CheckRow& row : kAudioChecks) (this->*row.box)->setChecked(s.*row.value);
  // A method the list does not offer shows none and stays as it is unless one is chosen.
  method->setCurrentIndex(WriteMethodOf(s.method) ? s.method : -1);
  cache->setValue(s.cacheMB);
  copies->setValue(s.copies);
  pause->setValue(s.pause);
}

void OptionsDialog::Take(TunoraSettings& s) const {
  for (const CheckRow& row : kBurnChecks) s.*row.value = (this->*row.box)->isChecked();
  for (const CheckRow& row : kAudioChecks) s.*row.value = (this->*row.box)->isChecked();
  if (method->currentIndex() >= 0) s.method = method->currentIndex();
  s.cacheMB = cache->value();
  s.copies = copies->value();
  s.pause = pause->value();
  if (defaulted_) {
    const TunoraSettings defaults;
    s.tempTracks = defaults.tempTracks;
    s.normalize = defaults.normalize;
    s.volume = defaults.volume;
  }
  s.Clamp();
}

void OptionsDialog::FillDefaults() {
  TunoraSettings defaults;
  // Default leaves the copies as they are; the settings without a control here take their
  // defaults with OK.
  defaults.copies = copies->value();
  Show(defaults);
  defaulted_ = true;
}

void OptionsDialog::accept() {
  Take(settings_);
  settings_.SaveOptions(store_);
  if (!store_.Save()) {
    messageSink_(QStringLiteral("%1: %2").arg(
        framework::GetLangText(QStringLiteral("Messages"), QStringLiteral("NotSaved"),
                               QStringLiteral("The settings could not be saved")),
        store_.Path()));
  }
  QDialog::accept();
}

}  // namespace tunora
