#pragma once
// The burn device's write speeds as the Burning page lists them.
#include <QList>
#include <QString>
#include <cstdint>

namespace dialogs {

class EngineLink;

struct SpeedItem {
  QString text;
  int32_t kbps = 0;  // 0: the maximum
};

struct SpeedChoice {
  QList<SpeedItem> items;
  int selected = 0;
};

// Only "max.", selected.
SpeedChoice MaximumSpeedOnly(const EngineLink& engine);

// The speeds of the medium in the burn device in the engine's order, fastest first, as
// "%.1fx (%i KB/s)", then "max." last. The engine's current speed is selected; when it is the
// maximum or not in the list, "max." is selected and the engine set to the maximum. A query
// that fails lists the speeds it gave (none: only "max.").
SpeedChoice ReadSpeeds(const EngineLink& engine);

}  // namespace dialogs
