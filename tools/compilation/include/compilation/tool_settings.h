#pragma once
// What the compiling tools keep alike in the shared section of the settings: the volume
// descriptor's texts and the colour of the size gauge.
#include <QColor>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

#include "framework/sdk/sdk_types.h"

namespace framework {
class Settings;
}

namespace compilation {

// The volume descriptor's texts.
struct VolumeTexts {
  QString abstract, application = QStringLiteral("Quillmere"), bibliography, copyright,
                    dataPreparer, publisher, volumeSet, systemId;
};

// The volume texts in the order the options show and save them: each one's key in the
// settings, its field, the field of the engine's ISO information that it fills, the length
// its edit allows and the label of its row on the options' "Labels" page.
struct VolumeText {
  const char* key;
  QString VolumeTexts::*text;
  QString framework::sdk::TISOInfo::*identifier;
  int length;
  const char *section, *labelKey, *english;
};
inline constexpr std::array<VolumeText, 8> kVolumeTexts{{
    {"Abstr", &VolumeTexts::abstract, &framework::sdk::TISOInfo::AbstractFileIdentifier, 35,
     "v3.1.2", "Abstract", "Abstract file:"},
    {"App", &VolumeTexts::application, &framework::sdk::TISOInfo::ApplicationIdentifier, 128,
     "Settings", "Application", "Application:"},
    {"Bibl", &VolumeTexts::bibliography, &framework::sdk::TISOInfo::BiblioIdentifier, 36, "v3.1.2",
     "Bibliography", "Bibliography file:"},
    {"Copyr", &VolumeTexts::copyright, &framework::sdk::TISOInfo::CopyrightFileIdentifier, 36,
     "v3.1.2", "Copyright", "Copyright file:"},
    {"DataPrep", &VolumeTexts::dataPreparer, &framework::sdk::TISOInfo::DataPreparerIdentifier, 128,
     "Settings", "Preparer", "Data preparer:"},
    {"Publisher", &VolumeTexts::publisher, &framework::sdk::TISOInfo::PublisherIdentifier, 128,
     "Settings", "Publisher", "Publisher:"},
    {"VolumeSet", &VolumeTexts::volumeSet, &framework::sdk::TISOInfo::SetIdentifier, 128, "v3.1.2",
     "Set", "Set:"},
    {"SystemID", &VolumeTexts::systemId, &framework::sdk::TISOInfo::SystemIdentifier, 31, "v3.1.2",
     "System", "System:"},
}};

// Each text under its key; a missing key keeps what `texts` holds.
void LoadVolumeTexts(const framework::Settings& settings, VolumeTexts& texts);
void SaveVolumeTexts(framework::Settings& settings, const VolumeTexts& texts);

// Date-times in the settings (the custom file dates): written in one fixed form, read in that
// form, as ISO 8601 or in the locale's short form.
QString DateTimeText(const QDateTime& value);
QDateTime ParseDateTime(const QString& text);
// The date-time kept under `key`; `now` when there is none or it cannot be read.
QDateTime LoadDateTime(const framework::Settings& settings, const QString& key,
                       const QDateTime& now);

// The disc colour as the settings hold it ("DiscColor"): "$" and eight hexadecimal digits of
// 0x00BBGGRR. A text that is no number gives the default colour.
inline constexpr uint32_t kDefaultDiscColor = 0x00ABA601;
QColor ColorOfSetting(const QString& text);
QString SettingOfColor(const QColor& color);
QColor LoadDiscColor(const framework::Settings& settings);
void SaveDiscColor(framework::Settings& settings, const QColor& color);

}  // namespace compilation
