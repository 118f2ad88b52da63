/*
 * Edits a copy of the tool's settings on a burn page and an audio page and saves them on OK. The
 * check boxes are driven by two tables that tie a box to its setting; the same tables build, fill
 * and read them, while the write method and the numbers are handled by hand. The constructor
 * builds both pages and then calls Show to fill them. Default only refills the controls, and
 * accept runs Take, which carries the controls back into the copy before it goes to the store.
 */
#include "options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/settings.h"
#include "framework/tool_context.h"
#include "window/options_parts.h"
#include "window/tool_window.h"

namespace tunora {
namespace {

using window::TextInto;

// The check boxes and the settings they edit, page by page.
using CheckRow = window::CheckRow<OptionsDialog, TunoraSettings>;
// A row names the box, the setting it edits, the section and key of its text, and the English
// words. A new row is built, shown and taken without further code, provided both members exist.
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
  messageSink_ = window::WarningBox(this);
  window::AddText(texts_, "v2.3.3", "Options", "Options", TextInto(this));
  QWidget* burn = MakeBurnPage();
  QWidget* audio = MakeAudioPage();
  // The tabs start without a label; the texts registered below supply it, and they find the tab by
  // its page, not by a fixed index.
  pages_->addTab(burn, QString());
  pages_->addTab(audio, QString());
  window::AddText(texts_, "Settings", "Burn", "Burn", window::TabTextInto(pages_, burn));
  window::AddText(texts_, "v2.3.0", "Audio", "Audio", window::TabTextInto(pages_, audio));

  const window::OptionsButtons buttons =
      window::LayOutTabbedOptions(*this, pages_, texts_, window::DefaultPlace::Last, {burn, audio});
  defaultButton = buttons.defaults;
  okButton = buttons.ok;
  connect(defaultButton, &QPushButton::clicked, this, &OptionsDialog::FillDefaults);
  // Show writes to the controls of both pages, so it must come after both have been built.
  Show(settings_);
  // The size hint wins where it is larger than 480 by 340, so longer texts can widen the dialog.
  resize(sizeHint().expandedTo(QSize(480, 340)));
}

// The range is set here, before Show gives the field a value, because a spin box forces each value
// into the range it has at that time.
QSpinBox* OptionsDialog::AddNumber(QFormLayout& form, int minimum, int maximum, const char* section,
                                   const char* key, const char* english) {
  auto* field = new QSpinBox;
  field->setRange(minimum, maximum);
  window::AddFormRow(form, field, texts_, section, key, english);
  return field;
}

QWidget* OptionsDialog::MakeBurnPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* form = new QFormLayout;
  // The order of the entries matters: Show uses the stored method number as the index, and Take
  // stores the index as the method. A new entry in the middle would change the meaning of saved
  // settings.
  method = new QComboBox;
  // The engine's names of the write methods: not translated.
  method->addItems({QStringLiteral("Track-at-once"), QStringLiteral("Disc-at-once"),
                    QStringLiteral("Disc-at-once /96")});
  auto* methodLabel = new QLabel;
  methodLabel->setBuddy(method);
  form->addRow(methodLabel, method);
  window::AddText(texts_, "v3.0", "WriteMethod", "Write method",
                  [methodLabel](const QString& t) { methodLabel->setText(t + QLatin1Char(':')); });
  layout->addLayout(form);
  window::AddChecks(kBurnChecks, *this, *layout, texts_);
  // A second form, since the check boxes stand between the write method and the numbers.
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
  window::AddChecks(kAudioChecks, *this, *layout, texts_);
  auto* numbers = new QFormLayout;
  pause = AddNumber(*numbers, 0, kMaxPause, "v2.3.6", "Pause", "Pause (in seconds):");
  layout->addLayout(numbers);
  layout->addStretch();
  return page;
}

// Works on a clamped copy, so the caller's settings stay unchanged and the spin boxes receive
// values already brought into range.
void OptionsDialog::Show(const TunoraSettings& given) {
  TunoraSettings s = given;
  s.Clamp();
  window::ShowChecks(kBurnChecks, *this, s);
  window::ShowChecks(kAudioChecks, *this, s);
  // A method the list does not offer shows none and stays as it is unless one is chosen.
  method->setCurrentIndex(WriteMethodOf(s.method) ? s.method : -1);
  cache->setValue(s.cacheMB);
  copies->setValue(s.copies);
  pause->setValue(s.pause);
}

void OptionsDialog::Take(TunoraSettings& s) const {
  window::TakeChecks(kBurnChecks, *this, s);
  window::TakeChecks(kAudioChecks, *this, s);
  // Index -1 means that no method is chosen; storing it would overwrite the number that Show could
  // not display.
  if (method->currentIndex() >= 0) s.method = method->currentIndex();
  s.cacheMB = cache->value();
  s.copies = copies->value();
  s.pause = pause->value();
  // These three settings have no control here, so Show cannot carry their defaults. The flag does
  // it instead: without a press of Default they keep the values they had in `s`.
  if (defaulted_) {
    const TunoraSettings defaults;
    s.tempTracks = defaults.tempTracks;
    s.normalize = defaults.normalize;
    s.volume = defaults.volume;
  }
  s.Clamp();
}

// Changes nothing but the controls and the flag, so leaving without OK keeps the settings. The
// flag stays set: boxes and numbers changed after Default are taken as they then stand, while the
// settings without a control still go to their defaults.
void OptionsDialog::FillDefaults() {
  TunoraSettings defaults;
  // Default leaves the copies as they are; the settings without a control here take their
  // defaults with OK.
  defaults.copies = copies->value();
  Show(defaults);
  defaulted_ = true;
}

void OptionsDialog::accept() {
  // Take comes first, as SaveOptions writes from settings_ and not from the controls. The save
  // that follows gets the message sink, so that trouble with the store can be told before the
  // dialog closes.
  Take(settings_);
  settings_.SaveOptions(store_);
  window::SaveOrTell(store_, messageSink_);
  QDialog::accept();
}

}  // namespace tunora
