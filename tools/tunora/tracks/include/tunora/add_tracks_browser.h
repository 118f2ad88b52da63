#pragma once
// The add-tracks browser: the compilation tools' add-files browser with the audio files' filters,
// keeping its view, size, folder and filter in the audio CD tool's own settings section.
#include "compilation/add_files_dialog.h"

namespace tunora {

inline const QString kAudioSection = QStringLiteral("Quillmere - Audio");

compilation::BrowserSetup AddTracksSetup();

}  // namespace tunora
