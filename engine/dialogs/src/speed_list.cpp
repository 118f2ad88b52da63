#include "dialogs/speed_list.h"

#include <algorithm>
#include <vector>

#include "dialogs/engine_link.h"

namespace dialogs {
namespace {

constexpr int32_t kBurnDevice = -1;
constexpr int32_t kMaximumText = 710;

// More than any drive names; the count of a null list counts up to it.
constexpr int32_t kMostSpeeds = 1024;

// The speeds of the burn device in the engine's order: the count first, then the entries. A
// list that grew between the two calls gives the entries that fit.
std::vector<TSpeedEntry> PossibleSpeeds(const EngineLink& engine) {
  int32_t count = kMostSpeeds;
  VxResult result = engine->GetPossibleBurnSpeeds(kBurnDevice, nullptr, &count);
  if ((result != VX_OK && result != VX_BUFFER_TOO_SMALL) || count <= 0) return {};
  std::vector<TSpeedEntry> entries(static_cast<size_t>(count));
  for (TSpeedEntry& entry : entries) {
    entry.SpeedFactor = -1.0f;
    entry.SpeedKBps = -1;
  }
  result = engine->GetPossibleBurnSpeeds(kBurnDevice, entries.data(), &count);
  if (result != VX_OK && result != VX_BUFFER_TOO_SMALL) return {};
  entries.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int32_t>(entries.size()))));
  return entries;
}

}  // namespace

SpeedChoice MaximumSpeedOnly(const EngineLink& engine) {
  SpeedChoice choice;
  choice.items.append({engine.Text(kMaximumText), 0});
  return choice;
}

SpeedChoice ReadSpeeds(const EngineLink& engine) {
  SpeedChoice choice;
  for (const TSpeedEntry& entry : PossibleSpeeds(engine)) {
    if (entry.SpeedKBps <= 0) continue;
    choice.items.append({QString::asprintf("%.1fx (%i KB/s)",
                                           static_cast<double>(entry.SpeedFactor), entry.SpeedKBps),
                         entry.SpeedKBps});
  }
  choice.items.append(MaximumSpeedOnly(engine).items);
  const int maximum = static_cast<int>(choice.items.size()) - 1;
  int32_t current = -1;
  if (engine->GetBurnSpeed(kBurnDevice, &current) != VX_OK) current = -1;
  for (int i = 0; current > 0 && i < maximum; ++i) {
    if (choice.items[i].kbps == current) {
      choice.selected = i;
      return choice;
    }
  }
  choice.selected = maximum;
  engine->SetBurnSpeed(kBurnDevice, 0);
  return choice;
}

}  // namespace dialogs
