/*
 * Builds the options page and carries GrabSettings into its controls and back. The constructor
 * makes the controls, connects them and calls Show, which Defaults uses again with fresh settings;
 * Edited collects the result. The items of the three lists stand in the order of the numbers in
 * GrabSettings, so an index goes both ways without conversion. FormatChanged keeps enabled just
 * the fields that the chosen format uses.
 */
#include "options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "framework/language.h"

namespace ripola {

// A row ties a check box to the setting it edits, with the place and the English form of its text.
// The window helpers that add, show and read the boxes all walk this table, so a new option needs
// one row here and a larger size in the class.
const window::CheckRow<OptionsDialog, GrabSettings> OptionsDialog::kChecks[] = {
    {&OptionsDialog::tags_, &GrabSettings::tags, "v10.1", "Tag", "Keep original track tags"},
    {&OptionsDialog::name_, &GrabSettings::tagsAsName, "v14.1", "AsName",
     "Use track tags as file name"},
    {&OptionsDialog::cueText_, &GrabSettings::cueCdText, "v14.1", "TextCue",
     "Add track tags to CUE file"},
    {&OptionsDialog::cueTracks_, &GrabSettings::cueTracks, "v18.0", "CUE",
     "Generate CUE for tracks"},
    {&OptionsDialog::lowest_, &GrabSettings::lowestSpeed, "v18.0", "LowRead",
     "Use lowest read speed"},
};

OptionsDialog::OptionsDialog(const GrabSettings& settings, QWidget* parent)
    : QDialog(parent), format_(new QComboBox), bitrate_(new QComboBox), quality_(new QComboBox) {
  framework::TextTable texts;
  window::AddText(texts, "v2.3.3", "Options", "Options",
                  [this](const QString& t) { setWindowTitle(t); });
  // The order must be that of GrabFormat, because the index is what is stored and cast back to the
  // format.
  format_->addItems({QStringLiteral("MP3"), QStringLiteral("AAC"), QStringLiteral("OGG"),
                     QStringLiteral("FLAC"), QStringLiteral("WAV")});
  for (const int rate : kBitrates) bitrate_->addItem(QString::number(rate));
  // Item 0 shows level 1, which is why the stored quality is the level less one.
  for (int level = 1; level <= kQualityCount; ++level) quality_->addItem(QString::number(level));
  // One page, Read, over the row of buttons.
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  window::AddChecks(kChecks, *this, *form, texts);
  const auto row = [&](QComboBox* field, const char* section, const char* key,
                       const char* english) {
    auto* label = new QLabel;
    label->setBuddy(field);
    form->addRow(label, field);
    window::AddText(texts, section, key, english,
                    [label](const QString& t) { label->setText(t + QLatin1Char(':')); });
    // Returned so that the labels of bit rate and quality can be greyed together with their
    // fields.
    return label;
  };
  row(format_, "v7.9", "OutputFormat", "Output format");
  bitrateLabel_ = row(bitrate_, "v7.9", "Bitrate", "Bitrate (kBit/s)");
  qualityLabel_ = row(quality_, "v14.0", "Quality", "Quality");
  auto* pages = new QTabWidget;
  pages->addTab(page, QString());
  window::AddText(texts, "v3.1.2", "Read", "Read", window::TabTextInto(pages, page));
  const window::OptionsButtons buttons =
      window::LayOutTabbedOptions(*this, pages, texts, window::DefaultPlace::Apart, {page});
  connect(buttons.defaults, &QPushButton::clicked, this, &OptionsDialog::Defaults);
  connect(format_, &QComboBox::currentIndexChanged, this, &OptionsDialog::FormatChanged);
  // Last, since it needs the lists filled and the check boxes made by AddChecks.
  Show(settings);
}

void OptionsDialog::Show(const GrabSettings& s) {
  format_->setCurrentIndex(s.format);
  bitrate_->setCurrentIndex(s.bitrate);
  quality_->setCurrentIndex(s.quality);
  window::ShowChecks(kChecks, *this, s);
  // Called directly because a list whose index does not change sends no signal: with MP3 stored,
  // item 0 is already current and the fields would keep their first state.
  FormatChanged();
}

void OptionsDialog::Defaults() { Show(GrabSettings{}); }

// MP3, AAC and OGG use the bit rate, FLAC the quality and WAV neither.
void OptionsDialog::FormatChanged() {
  const auto format = static_cast<GrabFormat>(format_->currentIndex());
  const bool flac = format == GrabFormat::Flac;
  const bool rated = !flac && format != GrabFormat::Wave;
  for (QWidget* control : {static_cast<QWidget*>(quality_), static_cast<QWidget*>(qualityLabel_)})
    control->setEnabled(flac);
  for (QWidget* control : {static_cast<QWidget*>(bitrate_), static_cast<QWidget*>(bitrateLabel_)})
    control->setEnabled(rated);
}

// Greyed fields are read as well, so a bit rate chosen earlier survives a switch to FLAC.
GrabSettings OptionsDialog::Edited() const {
  GrabSettings s;
  s.format = format_->currentIndex();
  s.bitrate = bitrate_->currentIndex();
  s.quality = quality_->currentIndex();
  window::TakeChecks(kChecks, *this, s);
  return s;
}

}  // namespace ripola
