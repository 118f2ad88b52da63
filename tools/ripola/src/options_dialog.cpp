#include "options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/language.h"

namespace ripola {
namespace {

QString Text(const char* section, const char* key, const char* english) {
  return framework::Language::Current().Text(QString::fromLatin1(section), QString::fromLatin1(key),
                                             QString::fromUtf8(english));
}

}  // namespace

OptionsDialog::OptionsDialog(const GrabSettings& settings, QWidget* parent)
    : QDialog(parent),
      tags_(new QCheckBox(Text("v10.1", "Tag", "Keep original track tags"))),
      name_(new QCheckBox(Text("v14.1", "AsName", "Use track tags as file name"))),
      cueText_(new QCheckBox(Text("v14.1", "TextCue", "Add track tags to CUE file"))),
      cueTracks_(new QCheckBox(Text("v18.0", "CUE", "Generate CUE for tracks"))),
      lowest_(new QCheckBox(Text("v18.0", "LowRead", "Use lowest read speed"))),
      format_(new QComboBox),
      bitrate_(new QComboBox),
      quality_(new QComboBox) {
  setWindowTitle(Text("v2.3.3", "Options", "Options"));
  format_->addItems({QStringLiteral("MP3"), QStringLiteral("AAC"), QStringLiteral("OGG"),
                     QStringLiteral("FLAC"), QStringLiteral("WAV")});
  for (const int rate : kBitrates) bitrate_->addItem(QString::number(rate));
  for (int level = 1; level <= kQualityCount; ++level) quality_->addItem(QString::number(level));
  auto* form = new QFormLayout;
  for (QCheckBox* box : {tags_, name_, cueText_, cueTracks_, lowest_}) form->addRow(box);
  form->addRow(Text("v7.9", "OutputFormat", "Output format") + QLatin1Char(':'), format_);
  form->addRow(Text("v7.9", "Bitrate", "Bitrate (kBit/s)") + QLatin1Char(':'), bitrate_);
  form->addRow(Text("v14.0", "Quality", "Quality") + QLatin1Char(':'), quality_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(Text("Buttons", "OK", "OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text("Buttons", "Cancel", "Cancel"));
  auto* defaults =
      buttons->addButton(Text("v2.3.3", "Default", "Default"), QDialogButtonBox::ResetRole);
  connect(defaults, &QPushButton::clicked, this, &OptionsDialog::Defaults);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(format_, &QComboBox::currentIndexChanged, this, &OptionsDialog::FormatChanged);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  Show(settings);
}

void OptionsDialog::Show(const GrabSettings& s) {
  format_->setCurrentIndex(s.format);
  bitrate_->setCurrentIndex(s.bitrate);
  quality_->setCurrentIndex(s.quality);
  tags_->setChecked(s.tags);
  name_->setChecked(s.tagsAsName);
  cueText_->setChecked(s.cueCdText);
  cueTracks_->setChecked(s.cueTracks);
  lowest_->setChecked(s.lowestSpeed);
  FormatChanged();
}

void OptionsDialog::Defaults() { Show(GrabSettings{}); }

void OptionsDialog::FormatChanged() {
  const auto format = static_cast<GrabFormat>(format_->currentIndex());
  quality_->setEnabled(format == GrabFormat::Flac);
  bitrate_->setEnabled(format != GrabFormat::Flac && format != GrabFormat::Wave);
}

GrabSettings OptionsDialog::Edited() const {
  GrabSettings s;
  s.format = format_->currentIndex();
  s.bitrate = bitrate_->currentIndex();
  s.quality = quality_->currentIndex();
  s.tags = tags_->isChecked();
  s.tagsAsName = name_->isChecked();
  s.cueCdText = cueText_->isChecked();
  s.cueTracks = cueTracks_->isChecked();
  s.lowestSpeed = lowest_->isChecked();
  return s;
}

}  // namespace ripola
