/*
 * Edits a private copy of the settings in a tabbed dialog. The Make functions create the controls,
 * Show() copies settings into them and Take() copies them back, so a new option needs its place in
 * all three. Default goes through Show() alone, and only accept() calls Take(), reports the result
 * and saves it.
 */
#include "options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "compilation/labels_page.h"
#include "framework/settings.h"
#include "framework/tool_context.h"
#include "window/options_parts.h"
#include "window/tool_window.h"

namespace vidora {
namespace {

using Apply = std::function<void(const QString&)>;
using window::TextInto;

// The check boxes of the "Burn" page and the switches they edit.
using CheckRow = window::CheckRow<OptionsDialog, VidoraSettings>;
// One row ties a check box to its setting and its text. The same table builds the boxes, fills
// them and reads them back, so a switch added here needs no line of its own in Show() or Take().
constexpr CheckRow kChecks[] = {
    {&OptionsDialog::lowest, &VidoraSettings::lowSpeed, "v7.1", "LowSpeed",
     "Use lowest write speed"},
    {&OptionsDialog::eject, &VidoraSettings::eject, "Settings", "Eject",
     "Eject disc after burn process is complete"},
    {&OptionsDialog::verify, &VidoraSettings::verify, "Settings", "Verify",
     "Verify data on disc after burning"},
    {&OptionsDialog::burnProof, &VidoraSettings::burnProof, "Settings", "Buffer",
     "Buffer underrun protection (BurnProof, JustLink etc.)"},
    {&OptionsDialog::opc, &VidoraSettings::opc, "v3.0", "UseOPC",
     "Use optimum power calibration (OPC)"},
};

}  // namespace

OptionsDialog::OptionsDialog(const VidoraSettings& settings, Mode mode, bool convertDvd,
                             framework::Settings& store, QWidget* parent)
    : QDialog(parent), settings_(settings), mode_(mode), store_(store), pages_(new QTabWidget) {
  messageSink_ = window::WarningBox(this);
  window::AddText(texts_, "v2.3.3", "Options", "Options", TextInto(this));
  QWidget* burn = MakeBurnPage();
  dvdPage_ = MakeDvdPage();
  QWidget* labels = MakeLabelsPage();
  pages_->addTab(burn, QString());
  // The conversion's page only while the compilation converts its videos.
  if (convertDvd) {
    // The page is built in either case because Show() and Take() use its controls. When it gets no
    // tab, the dialog becomes its parent, so it is still destroyed with the dialog, and its values
    // pass through OK as they were.
    pages_->addTab(dvdPage_, QStringLiteral("DVD-Video"));
  } else {
    dvdPage_->setParent(this);
    dvdPage_->hide();
  }
  pages_->addTab(labels, QString());
  window::AddText(texts_, "Settings", "Burn", "Burn", window::TabTextInto(pages_, burn));
  window::AddText(texts_, "Settings", "Labels", "Labels", window::TabTextInto(pages_, labels));
  // The page's name is the disc's, translated as the window's caption is.
  window::AddText(texts_, "v17.0", "VideoDVD", "DVD-Video", window::TabTextInto(pages_, dvdPage_));

  const window::OptionsButtons buttons = window::LayOutTabbedOptions(
      *this, pages_, texts_, window::DefaultPlace::Last, {burn, dvdPage_, labels});
  defaultButton = buttons.defaults;
  okButton = buttons.ok;
  connect(defaultButton, &QPushButton::clicked, this, &OptionsDialog::FillDefaults);
  // Has to come after all three pages are made, since Show() reaches into the controls of each.
  Show(settings_);
  resize(sizeHint().expandedTo(QSize(516, 381)));
}

QWidget* OptionsDialog::MakeBurnPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  window::AddChecks(kChecks, *this, *layout, texts_);
  // Spin boxes: the number is never empty nor out of its range.
  cache = new QSpinBox;
  cache->setRange(0, 1024);
  copies = new QSpinBox;
  copies->setRange(1, 99);
  auto* form = new QFormLayout;
  window::AddFormRow(*form, cache, texts_, "v6.0", "CacheMB", "Cache size (MB):");
  window::AddFormRow(*form, copies, texts_, "v3.1.2", "Copies", "Number of copies:");
  layout->addLayout(form);
  layout->addStretch();
  return page;
}

QWidget* OptionsDialog::MakeDvdPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  standard = new QComboBox;
  // NTSC is 0 and PAL is 1, which Show() and Take() rely on. The list in the DVD-Video mode dialog
  // has another order, so indexes cannot be exchanged between the two.
  standard->addItems({QStringLiteral("NTSC"), QStringLiteral("PAL")});
  resizeVideo = new QCheckBox;
  auto* standardRow = new QHBoxLayout;
  standardRow->addWidget(standard);
  standardRow->addStretch();
  layout->addLayout(standardRow);
  layout->addWidget(resizeVideo);
  layout->addStretch();
  window::AddText(
      texts_, "v16.5", "DVDvideo", "Use standard DVD-Video resolution",
      [this](const QString& t) { resizeVideo->setText(t + QStringLiteral(" (720x480)")); });
  return page;
}

QWidget* OptionsDialog::MakeLabelsPage() {
  labels_ = new compilation::LabelsPage(texts_);
  // The page keeps the edits; discName and volumeTexts only point at them, so they are valid no
  // longer than the page.
  discName = labels_->DiscName();
  for (size_t i = 0; i < std::size(volumeTexts); ++i) volumeTexts[i] = labels_->VolumeEdit(i);
  return labels_;
}

void OptionsDialog::Show(const VidoraSettings& s) {
  window::ShowChecks(kChecks, *this, s);
  // Clamped as a 64-bit number before the conversion to int. Converted first, a stored 4294967296
  // would become 0; this way it shows as 1024.
  cache->setValue(int(std::clamp<int64_t>(s.cacheMiB, 0, 1024)));
  // The spin box limits the value to its range, so a stored 0 shows as 1.
  copies->setValue(s.copies);
  standard->setCurrentIndex(s.pal ? 1 : 0);
  resizeVideo->setChecked(s.resizeVideo);
  labels_->Show(s, s.discLabel);
}

// Reads back what the controls show, so a stored number outside its range is replaced by the
// limited one once OK is pressed.
void OptionsDialog::Take(VidoraSettings& s) const {
  window::TakeChecks(kChecks, *this, s);
  s.cacheMiB = cache->value();
  s.copies = copies->value();
  s.pal = standard->currentIndex() == 1;
  s.resizeVideo = resizeVideo->isChecked();
  labels_->Take(s, s.discLabel);
}

void OptionsDialog::InsertMacro(const QString& macro) { labels_->InsertMacro(macro); }

// Fills the controls from a freshly made settings object and leaves settings_ alone, so Cancel
// still drops everything.
void OptionsDialog::FillDefaults() {
  VidoraSettings defaults;
  // The conversion's resolution is off by Default, though a first start reads it on.
  defaults.resizeVideo = false;
  defaults.copies = 1;
  Show(defaults);
}

void OptionsDialog::accept() {
  Take(settings_);
  // The callback is optional. It gets the new settings before the store is written, so it must not
  // expect to find them there yet.
  if (applied_) applied_(settings_);
  // The mode is passed along because the label template is kept under a key that depends on it.
  settings_.SaveOptions(store_, mode_);
  // The outcome is not looked at here: the dialog closes even after a failed save, and Result()
  // holds the new settings for this run.
  window::SaveOrTell(store_, messageSink_);
  QDialog::accept();
}

}  // namespace vidora
