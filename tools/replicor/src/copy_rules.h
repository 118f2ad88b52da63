#pragma once
// What the disc copy decides before it starts a job: which road a copy takes, which image file
// can carry the source disc (and what none can), the disc the target must hold, and how a copy
// reads and writes. Plain rules, tested without a window or a drive.
#include <QString>
#include <cstdint>

#include "framework/sdk/sdk_types.h"

namespace replicor {

using framework::sdk::TMediumInfo;
using framework::sdk::TReadMode;
using framework::sdk::TWriteMethod;

enum class CopyRoute {
  Direct,        // the engine reads the source and writes the target in one job
  ThroughImage,  // an image of the source first, then the image to the target
  AskTwoStages,  // one drive is source and target: the user confirms the image road
};
// `sourceSlot` and `targetSlot` are the drives' places in the device list.
CopyRoute ChooseRoute(bool direct, int sourceSlot, int targetSlot);

// The image the source disc is read into on the image road.
struct ImagePlan {
  enum class Refusal {
    None,
    LaterSessions,  // an image holds the first session only
    MixedTracks,    // data and audio tracks together: no image keeps their layout
    NoFormat,       // no image format can carry the disc's tracks
  };
  Refusal refusal = Refusal::None;
  int format = framework::sdk::kImageFormatIso;
  QString fileName;  // "quillmere.iso" or "quillmere.bin" (with its cue sheet beside it)
  // The image is burned through its cue sheet (a cue project), else as an ISO image.
  bool cueSheet() const { return format == framework::sdk::kImageFormatCueBin; }
};
// `formats`: the engine's GetPossibleImageFormats bits for the disc. An ISO image is taken
// where it carries the disc whole (one Mode 1 track); otherwise whole sectors with a cue
// sheet, which carry audio and Mode 2 tracks as they are. A disc of several sessions is
// refused: its later sessions would be lost; so is one whose session holds data and audio
// tracks (`mixedTracks`), whose pause between them the image's cue sheet does not keep.
ImagePlan PlanImage(const TMediumInfo& source, int formats, bool mixedTracks);

// The disc the target is asked for on the image road: a CD for an image of at most 800 MiB,
// else a DVD.
inline constexpr int64_t kLargestCdImage = 838860800;
enum class RequiredDisc { CD, DVD };
RequiredDisc RequiredDiscFor(int64_t imageBytes);

// The disc of each medium type as its nominal capacity in bytes; other kinds their medium size.
double NominalCapacity(const TMediumInfo& medium);

// Whether the target of a direct copy counts as blank: an overwritable disc when it is empty,
// holds nothing, or has its nominal capacity free; any other when it is empty or holds nothing.
bool DirectTargetBlank(const TMediumInfo& target);

// The read mode stored as 0 (user data), 1 (raw) or 2 (raw with sub-channel).
TReadMode ReadModeOf(int stored);
// The write method of a direct copy: disc-at-once, and with the 96 bytes of sub-channel when
// the copy reads them, so that they reach the target.
TWriteMethod WriteMethodFor(TReadMode mode);

}  // namespace replicor
