#pragma once
// What the copy to an image decides before it reads a disc: the image's format and the path
// that will be written, the room it needs and whether its folder has it. A CD that is not one
// Mode 1 data track (an audio CD, a mixed-mode CD, a Mode 2 or Form 2 disc) is read whole,
// 2352 bytes a sector, into a BIN image with a cue sheet: as 2048-byte user data its audio and
// Form 2 sectors would be lost. A BIN image holds CD sectors only.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace recorder {
struct DiscState;
}

namespace snapora {

inline constexpr int kUserSectorBytes = 2048;
inline constexpr int kRawSectorBytes = 2352;

// The disc as the copy sees it.
struct DiscFacts {
  bool cd = false;
  bool audio = false;         // an audio CD: its CD-Text goes into the cue sheet
  bool oneMode1Track = true;  // the engine can read it as user data (GetPossibleImageFormats)
  double readBytes = 0;       // what the copy reads, counted in 2048-byte sectors
};
// `possibleFormats`: the engine's kImageFormat* bits for the disc (0 when it could not tell,
// which counts against a user-data image of a CD). The copy reads the whole capacity with
// `fullCapacity`, else the recorded part, as the engine counts it: on a disc written in place,
// its file system's volume, and all of the disc where no volume is found.
DiscFacts FactsOf(const recorder::DiscState& disc, int possibleFormats, bool fullCapacity);

enum class PlanStep {
  Ready,
  // The path names an ISO image of a disc that only a BIN image holds: ask before going on
  // with the BIN path.
  AskBinOnly,
  // A BIN path for a disc that is no CD.
  RefuseBin,
};

struct ImagePlan {
  PlanStep step = PlanStep::Ready;
  QString path;         // the image that will be written
  int format = 0;       // framework::sdk::kImageFormatIso or kImageFormatCueBin
  bool raw = false;     // whole 2352-byte sectors
  bool cdText = false;  // the disc's CD-Text completes the cue sheet

  bool Bin() const;
  int SectorBytes() const { return raw ? kRawSectorBytes : kUserSectorBytes; }
  // The cue sheet the engine writes beside a BIN image; empty for an ISO image.
  QString CueSheetPath() const;
};

ImagePlan PlanImage(const QString& path, const DiscFacts& facts);

// The path with its extension (or none) replaced by `extension` (".bin").
QString WithExtension(const QString& path, const QString& extension);

// The bytes the image takes: the recorded sectors at the size they are written in.
int64_t ImageBytes(const DiscFacts& facts, const ImagePlan& plan);

// The bytes a file in `path`'s folder may take (the nearest folder that exists), as the user
// can write them; -1 when that cannot be told.
int64_t FreeBytesFor(const QString& path);
// The folder whose room counts for `path`.
QString TargetFolder(const QString& path);

// Whether the image fits: a room that cannot be told lets the copy go on; a room of 0 bytes
// does not.
inline bool Fits(int64_t freeBytes, int64_t imageBytes) {
  return freeBytes < 0 || imageBytes <= freeBytes;
}

// The files of the plan that exist already and would be overwritten: the image and, for a BIN
// image, its cue sheet.
QStringList ExistingTargets(const ImagePlan& plan);

}  // namespace snapora
