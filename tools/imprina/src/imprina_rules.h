#pragma once
// What the image burning tool decides without a window: how an image reaches the engine by
// its kind, which file gives its size, the disc it asks for, whether the disc in the recorder
// can hold it, the disc sizes of the space display and what the display shows.
#include <QString>
#include <cstdint>
#include <optional>

#include "compilation/size_rules.h"
#include "framework/sdk/sdk_types.h"
#include "recorder/medium_rules.h"

namespace imprina {

// How an image is handed to the engine, by its extension: an ISO image is burned as it is,
// a CUE or BIN image through its cue sheet, every other kind (NRG, IMG, DMG, ...) as raw
// tracks of the image's own layout.
enum class ImageRoute { Iso, CueSheet, Raw };
ImageRoute RouteOf(const QString& path);

// The cue sheet a CUE or BIN image is burned through: the image itself, or the ".cue" beside
// a BIN file (its name compared ignoring case; the same name with ".cue" when there is none).
QString CueSheetOf(const QString& path);
// The file whose size is the image's: the BIN beside a CUE image (empty when it is missing),
// else the image itself.
QString SizeSourceOf(const QString& path);
// The size in bytes of that file; 0 when it cannot be read.
int64_t ImageSizeOf(const QString& path);

// " CD-R/RW", " DVD±R/RW", " DVD±R/RW DL" or " BD-R/RE DL": the empty disc an image asks for.
QString RequiredKind(int64_t imageBytes);

// A disc too small for the image: what it holds and what the image needs, in MB.
struct Shortfall {
  double availableMiB = 0;
  double requiredMiB = 0;
};
// Whether the medium in the recorder can hold the image, by the free space every tool
// reckons (all of a disc that can be erased, which is offered to be erased first): an ISO
// image in 2048-byte sectors, a CUE/BIN image of a CD in whole 2352-byte ones. An image of
// another kind, whose sectors only its own layout tells, is left to the engine.
std::optional<Shortfall> CheckCapacity(const framework::sdk::TMediumInfo& medium, ImageRoute route,
                                       int64_t imageBytes);

// The disc sizes of the space display: those of the compilation tools.
using compilation::DiscSize;
using compilation::kDiscSizes;
// The disc size that the medium in the recorder suggests; `current` when it suggests none.
int DiscSizeOf(const framework::sdk::TMediumInfo& medium, int current);

// The kind of disc a disc size is (CD, DVD, Blu-ray): what the speed list offers when the
// recorder holds no disc.
recorder::MediumClass ClassOfDiscSize(int index);

// The room the space display counts from: what is free on the disc in the recorder, or the
// capacity of the chosen disc size when the recorder holds none.
int64_t RoomOf(const framework::sdk::TMediumInfo& medium, bool noDisc, int discSize);

// The space display: how full the chosen disc would be, and what is left or missing.
struct Space {
  int percent = 0;        // 0..100
  int64_t freeBytes = 0;  // below 0: what is missing
  // An image that fills the room to its last byte fits, as the check before a burn lets it.
  bool Fits() const { return freeBytes >= 0; }
};
Space SpaceOf(int64_t capacity, int64_t imageBytes);

// "1,234 MB" up to 1 GiB, "1.50 GB" above.
QString TotalText(int64_t bytes, const QString& mb, const QString& gb);

}  // namespace imprina
