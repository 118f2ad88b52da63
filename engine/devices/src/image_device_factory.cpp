/*
 * Chooses the image device class for a path. CreateProjectImageDevice looks at the project type
 * first and otherwise hands over to CreateImageDevice, which goes by whether the path exists and
 * then by the medium code. The caller owns the result and has to test it, because a code that fits
 * no class gives null.
 */
#include "core/local_files.h"
#include "core/name_tables.h"
#include "devices/image_reader.h"
#include "devices/image_recorders.h"
#include "devices/medium_type.h"

namespace DrvLib {

std::unique_ptr<ImageDeviceBase> CreateImageDevice(const KWideString& imagePath, bool newImage,
                                                   uint8_t mediumCode, const ImageDeviceLog& log) {
  // An existing file is never written over: it is read as the disc it holds.
  if (!imagePath.IsEmpty() && PathExists(imagePath)) {
    // The medium code plays no part here, and the constructor throws KException when the path is
    // not a regular file or its container cannot be read.
    return std::make_unique<VDImageDevice>(imagePath, newImage);
  }
  if (IsCD(mediumCode)) return std::make_unique<CDImageDevice>(imagePath, newImage);
  if (IsDVD(mediumCode)) {
    return std::make_unique<DVDImageDevice>(imagePath, newImage,
                                            DVDImageDevice::CapacityOf(mediumCode));
  }
  // Tested ahead of IsBD, so that this code gets its own class even where IsBD covers it too.
  if (mediumCode == MediumType::kBDRE)
    return std::make_unique<BDREImageDevice>(imagePath, newImage);
  if (IsBD(mediumCode)) return std::make_unique<BDRImageDevice>(imagePath);
  if (log) {
    // A code past the end of the name table is logged as UNKNOWN instead of being looked up.
    const KWideString name = mediumCode < MediumType::kNames.size()
                                 ? MediumType::GetName(mediumCode)
                                 : KWideString(u"UNKNOWN");
    log(u"Could not create image device for " + name + u" disc type.");
  }
  return nullptr;
}

std::unique_ptr<ImageDeviceBase> CreateProjectImageDevice(const KWideString& imagePath,
                                                          bool newImage, uint8_t mediumCode,
                                                          const ImageDeviceLog& log,
                                                          std::optional<int32_t> projectType) {
  // With one of the listed project types, neither the medium code nor an existing file at the path
  // is looked at.
  if (projectType) {
    switch (*projectType) {
      case ImageProjectType::kAudio:
        return std::make_unique<CDAudioImageDevice>(imagePath, newImage);
      case ImageProjectType::kVideoCD:
      case ImageProjectType::kSuperVideoCD:
        return std::make_unique<CDVCDImageDevice>(imagePath, newImage);
      case ImageProjectType::kMixedMode:
        return std::make_unique<CDMixedModeImageDevice>(imagePath, newImage);
      default:
        break;
    }
  }
  return CreateImageDevice(imagePath, newImage, mediumCode, log);
}

}  // namespace DrvLib
