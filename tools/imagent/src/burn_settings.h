#pragma once
// How the image tool's settings become the engine's records for one image: the project type
// of the mode and file system, the option records, and the longest name the preparation may
// keep. A plain function of the settings, so that every rule is tested without an engine.
#include <QString>
#include <optional>

#include "framework/sdk/sdk_types.h"
#include "imagent_settings.h"

namespace imagent {

// The file-system list of the plain mode, in its order.
enum class ImageFileSystem { UDF = 0, ISO = 1, ISOUDF = 2 };

// Plain images, or bootable ISO 9660 images with an El Torito entry.
enum class ImageMode { Plain, Boot };

struct EngineRecords {
  framework::sdk::TBurningOptions options;
  framework::sdk::TISOInfo isoInfo;
  framework::sdk::TBootInfo bootInfo;
  framework::sdk::TUDFOptions udfOptions;
};

struct BurnSettings {
  EngineRecords records;
  // The longest name in the image; longer ones are cut by the preparation.
  int maxNameLength = 0;
  // Not empty: the settings cannot make an image (a boot value that is not a number).
  QString error;
};

framework::sdk::TProjectType ProjectTypeFor(ImageMode mode, ImageFileSystem fileSystem);

// The choices an image is made with: on each page whose "Use automatic settings" is on, the
// automatic ones (ISO 9660 Level 2 without Joliet, deep folders, no ";1"; UDF 2.01 on a
// physical partition; the boot entry of a 1.44 MB floppy at segment 1984) in place of the
// stored ones. What the options show greyed and what the image gets come from here alone.
ImagentSettings MadeWith(const ImagentSettings& settings);

// `current` holds the records as the component has them: a setting out of its range leaves
// the field as it is there. The volume texts are taken as they stand, so that a text the
// user cleared is cleared in the image too.
BurnSettings ApplyBurnSettings(const ImagentSettings& settings, ImageMode mode,
                               ImageFileSystem fileSystem, const EngineRecords& current);

// The file system as the job's log names it ("ISO Level 2 + Joliet + UDF 2.01").
QString FileSystemText(ImageMode mode, ImageFileSystem fileSystem, const EngineRecords& records);

}  // namespace imagent
